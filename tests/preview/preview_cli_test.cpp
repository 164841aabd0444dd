// The preview through the command line: a known program (a square, a full circle inside it
// and a rapid) converted with --preview, as SVG (valid XML, rendered with rsvg-convert) and
// as PNG, with or without writing the program; a run that fails marks its failing line.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "preview/drawing.h"
#include "preview/preview_run.h"
#include "tests/run_support.h"

namespace chordwright::preview {
namespace {

// Line 2 a rapid from nowhere, line 3 down, lines 4 to 7 the square (0, 0) to (60, 60),
// line 8 a rapid to (30, 15), line 9 a full circle about (30, 30) of radius 15 (the
// centre absolute, as the legacy reading has it).
constexpr const char* kProgram =
    "G21 G90 G17\n"
    "G0 X0 Y0 Z5\n"
    "G1 Z0 F500\n"
    "G1 X60\n"
    "G1 Y60\n"
    "G1 X0\n"
    "G1 Y0\n"
    "G0 X30 Y15\n"
    "G2 X30 Y15 I30 J30\n";

constexpr int kWidth = 480, kHeight = 400;

bool Inked(QColor c) { return c.red() < 200 || c.green() < 200 || c.blue() < 200; }
bool Red(QColor c) { return c.red() > 170 && c.green() < 90 && c.blue() < 90; }

bool AnyNear(const QImage& image, DevicePoint p, int reach, const std::function<bool(QColor)>& test) {
  for (int y = int(p.Y) - reach; y <= int(p.Y) + reach; ++y)
    for (int x = int(p.X) - reach; x <= int(p.X) + reach; ++x)
      if (image.valid(x, y) && test(image.pixelColor(x, y))) return true;
  return false;
}

class PreviewCommandLine : public testing::ScratchFolder {
 protected:
  // Runs the converter with the preview options and `extra`; the picture as an image.
  QImage Preview(const std::string& file, std::vector<std::string> args, int expectedStatus = 0) {
    Write("program.nc", kProgram);
    // kProgram's centres are positions: the legacy reading's.
    std::vector<std::string> all = {"--quiet", "--reading=legacy", "--preview", Path(file), "--preview-size",
                                    std::to_string(kWidth) + "x" + std::to_string(kHeight)};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(testing::RunConverter(all, Path("stderr.txt")), expectedStatus) << Read("stderr.txt");
    std::string png = Path(file);
    if (file.ends_with(".svg")) {
      EXPECT_EQ(testing::RunCommand({"xmllint", "--noout", Path(file)}, Path("xmllint.txt")), 0) << Read("xmllint.txt");
      png = Path("rendered.png");
      EXPECT_EQ(testing::RunCommand({"rsvg-convert", "-o", png, Path(file)}, Path("rsvg.txt")), 0) << Read("rsvg.txt");
    }
    QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    return image.convertToFormat(QImage::Format_RGB32);
  }

  // Where a point (mm, top view) lands in the picture of the program, converted here the
  // same way.
  DevicePoint At(double x, double y, const std::string& length = "1") {
    Toolpath path;
    ConversionSettings settings;
    settings.MaxSegmentLengthText = length;
    settings.MaxAngleText = "10";
    RecordProgram(Path("program.nc"), settings, path);
    DrawOptions o;
    o.Width = kWidth;
    o.Height = kHeight;
    return ToDevice(FitView(path, ViewPlane::XY, DrawingArea(o)), x, y);
  }
};

TEST_F(PreviewCommandLine, DrawsTheSquareAndTheCircleAndNothingAtTheCentre) {
  struct Case {
    std::string File;
    bool Only;
  };
  for (const Case& c : {Case{"preview.svg", true}, Case{"preview.png", true}, Case{"with-program.png", false},
                        Case{"with-program.svg", false}}) {
    SCOPED_TRACE(c.File);
    std::vector<std::string> args = {Path("program.nc")};
    if (c.Only)
      args.insert(args.begin(), "--preview-only");
    else
      args.push_back(Path(c.File + ".nc"));
    const QImage image = Preview(c.File, args);
    // The program is written only without --preview-only.
    EXPECT_EQ(Read(c.File + ".nc").empty(), c.Only);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {30, 0}, {60, 30}, {30, 60}, {0, 30}, {45, 30}, {15, 30}, {30, 45}, {40.6, 40.6}})
      EXPECT_TRUE(AnyNear(image, At(x, y), 1, Inked)) << x << ", " << y;
    EXPECT_FALSE(AnyNear(image, At(30, 30), 8, Inked));
    EXPECT_FALSE(AnyNear(image, At(30, 30), 150, Red));
  }
}

// The circle needs more segments than allowed: the run fails on line 9, and the preview
// shows the square and the failing circle in red, with the error in the legend.
TEST_F(PreviewCommandLine, AFailedRunMarksItsFailingLine) {
  for (const std::string file : {"failed.svg", "failed.png"}) {
    SCOPED_TRACE(file);
    const QImage image = Preview(file, {"--preview-only", "--max-segment-length", "0.00001", Path("program.nc")}, 1);
    EXPECT_TRUE(AnyNear(image, At(30, 45, "0.00001"), 1, Red));
    EXPECT_TRUE(AnyNear(image, At(45, 30, "0.00001"), 1, Red));
    EXPECT_FALSE(AnyNear(image, At(60, 30, "0.00001"), 3, Red));
    EXPECT_TRUE(AnyNear(image, At(60, 30, "0.00001"), 1, Inked));
    if (file.ends_with(".svg")) {
      EXPECT_NE(Read(file).find("Error on line 9: Arc on line 9 needs more than 1000000 segments"), std::string::npos);
    }
  }
}

// The legend names the limits the run used, as the header writes them, the deviation only
// when it is given; with or without a conversion.
TEST_F(PreviewCommandLine, TheLegendNamesTheLimitsUsed) {
  struct Case {
    std::vector<std::string> Limits;
    std::string Legend;
  };
  const Case cases[] = {
      {{}, "Limits: segment length 1.0000 mm, angle 10.0000 degrees</text>"},
      {{"--max-segment-length", "0.5", "--max-angle", "5"}, "Limits: segment length 0.5000 mm, angle 5.0000 degrees</text>"},
      {{"--max-deviation", "0.01"}, "Limits: segment length 1.0000 mm, angle 10.0000 degrees, deviation 0.0100 mm</text>"},
  };
  for (const Case& c : cases) {
    for (const bool only : {true, false}) {
      SCOPED_TRACE(c.Legend + (only ? " (preview only)" : ""));
      std::vector<std::string> args = c.Limits;
      if (only) args.insert(args.begin(), "--preview-only");
      args.push_back(Path("program.nc"));
      if (!only) args.push_back(Path("out.nc"));
      Preview("limits.svg", args);
      EXPECT_NE(Read("limits.svg").find(c.Legend), std::string::npos);
      std::remove(Path("out.nc").c_str());
      std::remove(Path("limits.svg").c_str());
    }
  }
}

// The legend's running time is the one the program written states, also when it is
// written to standard output; a preview alone states the same.
TEST_F(PreviewCommandLine, TheLegendHasTheRunningTimeOfTheProgram) {
  Preview("time.svg", {Path("program.nc"), Path("out.nc")});
  const std::string program = Read("out.nc");
  constexpr std::string_view kLine = "(Total Running Time minimum = ";
  const std::size_t from = program.find(kLine);
  ASSERT_NE(from, std::string::npos) << program;
  const std::size_t to = program.find(". )", from);
  const std::string legend = "Running time: " + program.substr(from + kLine.size(), to - from - kLine.size()) + "<";
  EXPECT_NE(Read("time.svg").find(legend), std::string::npos) << legend;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Path("program.nc"), "-"}, std::vector<std::string>{"--preview-only", Path("program.nc")}}) {
    SCOPED_TRACE(args[0]);
    std::remove(Path("time.svg").c_str());
    Preview("time.svg", args);
    EXPECT_NE(Read("time.svg").find(legend), std::string::npos) << legend;
  }
}

// A run with a preview says what a run without one says: the codes passed through as
// written, the notes, and with --verbose what was done.
TEST_F(PreviewCommandLine, SaysWhatARunWithoutAPreviewSays) {
  Write("printer.nc", "G0 X0 Y0\nM104 S200\nG1 X10 F600\nG2 X0 Y0 I-5 J0\n");
  const std::vector<std::string> common = {"--reading", "standard", "--verbose", Path("printer.nc")};
  auto said = [&](std::vector<std::string> args, const char* what, bool program = true) {
    args.insert(args.end(), common.begin(), common.end());
    if (program) args.push_back(Path("out.nc"));
    EXPECT_EQ(testing::RunConverter(args, Path("stderr.txt")), 0) << what << ": " << Read("stderr.txt");
    std::remove(Path("out.nc").c_str());
    std::remove(Path("p.png").c_str());
    return Read("stderr.txt");
  };
  const std::string plain = said({}, "no preview");
  const std::string prefix = "chordwright-convert: " + Path("printer.nc") + ": ";
  const std::string finished = prefix + "Finished: 4 lines, 1 arc into 18 segments, running time 00:03\n";
  const std::string passed = prefix + "passed through as written: M104 (line 2)\n";
  EXPECT_TRUE(plain.ends_with(finished + passed)) << plain;
  const std::string withPreview = said({"--preview", Path("p.png")}, "with the program");
  EXPECT_EQ(withPreview, plain);
  const std::string alone = said({"--preview-only", "--preview", Path("p.png")}, "preview alone", false);
  EXPECT_TRUE(alone.ends_with(finished + passed)) << alone;
}

TEST_F(PreviewCommandLine, RefusesWhatItCannotDraw) {
  Write("program.nc", kProgram);
  const std::vector<std::vector<std::string>> cases = {
      {"--preview", Path("preview.gif"), Path("program.nc"), Path("out.nc")},
      {"--preview-only", Path("program.nc")},
      {"--preview-only", "--preview", Path("p.svg"), Path("program.nc"), Path("out.nc")},
      {"--preview", Path("p.svg"), "--preview-size", "100", Path("program.nc"), Path("out.nc")},
      {"--preview", Path("p.svg"), "--preview-plane", "zx", Path("program.nc"), Path("out.nc")},
      {"--preview-only", "--preview", Path("p.svg"), "--suffix", "X", Path("program.nc")},
      // One picture draws one program.
      {"--preview", Path("p.svg"), "--suffix", "X", Path("program.nc"), Path("program.nc")},
      {"--preview", Path("p.svg"), "-o", Path(""), Path("program.nc"), Path("program.nc")},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(testing::RunConverter(args, Path("stderr.txt")), 2) << args[0] << " " << args[1];
    const std::string said = Read("stderr.txt");
    EXPECT_TRUE(said.starts_with("chordwright-convert: ")) << said;
    EXPECT_TRUE(said.ends_with("\nTry 'chordwright-convert --help' for more information.\n")) << said;
    EXPECT_EQ(FileCount(), 2u) << said;  // program.nc and stderr.txt
  }
}

// A picture already there is the user's: it is left as it is (exit 4, and no program is
// written either) unless --force is given, and then replaced whole.
TEST_F(PreviewCommandLine, AnExistingPictureIsReplacedOnlyWithForce) {
  Write("program.nc", kProgram);
  for (const std::string picture : {"kept.svg", "kept.png"}) {
    SCOPED_TRACE(picture);
    Write(picture, "the user's own");
    for (const bool only : {true, false}) {
      std::vector<std::string> args = {"--preview", Path(picture), Path("program.nc")};
      if (only) args.insert(args.begin(), "--preview-only");
      if (!only) args.push_back(Path("out.nc"));
      EXPECT_EQ(testing::RunConverter(args, Path("stderr.txt")), 4);
      EXPECT_NE(Read("stderr.txt").find(Path(picture) + " exists; use --force to replace it"), std::string::npos)
          << Read("stderr.txt");
      EXPECT_EQ(Read(picture), "the user's own");
      EXPECT_FALSE(std::filesystem::exists(Path("out.nc")));
    }
    EXPECT_EQ(testing::RunConverter({"--force", "--preview-only", "--preview", Path(picture), Path("program.nc")},
                                    Path("stderr.txt")),
              0)
        << Read("stderr.txt");
    EXPECT_GT(Read(picture).size(), 1000u);
  }
}

}  // namespace
}  // namespace chordwright::preview
