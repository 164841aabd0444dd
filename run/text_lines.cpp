#include "run/text_lines.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "conversion/conversion_error.h"

namespace chordwright {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsPaddingByte(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::size_t TextStart(std::string_view firstBytes) {
  if (firstBytes.starts_with("\xFF\xFE") || firstBytes.starts_with("\xFE\xFF"))
    throw ConversionError("The input file is UTF-16 text: save it as plain text (ASCII or UTF-8)");
  return firstBytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

LineCutter::Cut LineCutter::CutAt(std::string_view& rest, std::size_t i, bool last) {
  if (i == rest.size()) {
    if (!last) {
      scanned_ = i;
      return Cut::More;
    }
    scanned_ = 0;
    rest = {};
    if (i == 0) return Cut::End;
    ++lines_;
    return Cut::Last;
  }
  scanned_ = 0;
  if (rest[i] == '\0') {
    // The line the zero stands on counts when it has something before the zero.
    zeroLine_ = lines_ + 1;
    if (i > 0) ++lines_;
    rest.remove_prefix(i);
    return Cut::Zero;
  }
  // A CR, with the LF of a CR LF after it.
  if (i + 1 == rest.size())
    afterCr_ = true;  // its LF, if any, comes with the next bytes
  else if (rest[i + 1] == '\n')
    ++i;
  rest.remove_prefix(i + 1);
  ++lines_;
  return Cut::Line;
}

bool LineCutter::Count(std::string_view& bytes) {
  const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
  std::string_view text =
      bytes.substr(0, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()) : bytes.size());
  if (!text.empty() && std::memchr(text.data(), '\r', text.size()) == nullptr) {
    // Without a CR every LF ends a line, but the LF of a CR LF counted already.
    std::int64_t breaks = std::count(text.begin(), text.end(), '\n');
    if (afterCr_ && text.front() == '\n') --breaks;
    lines_ += breaks;
    afterCr_ = false;
    open_ = text.back() != '\n';
  } else {
    std::string_view line;
    while (!text.empty() && Next(text, line, false) == Cut::Line) open_ = false;
    open_ = open_ || !text.empty();
    scanned_ = 0;  // the line continues in bytes of their own
  }
  if (!zero) return true;
  zeroLine_ = lines_ + 1;
  bytes.remove_prefix(static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()));
  return false;
}

void LineCutter::CheckAfterZero(std::string_view bytes) const {
  if (!std::all_of(bytes.begin(), bytes.end(), IsPaddingByte))
    throw ConversionError("The input file is not plain text (a zero byte on line " + std::to_string(zeroLine_) + ")");
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  text.remove_prefix(TextStart(text));
  lines.reserve(text.size() / 24 + 1);
  LineCutter cutter;
  std::string_view line;
  for (;;) {
    switch (cutter.Next(text, line, true)) {
      case LineCutter::Cut::Line:
        lines.push_back(line);
        continue;
      case LineCutter::Cut::Last:
        lines.push_back(line);
        return lines;
      case LineCutter::Cut::Zero:
        cutter.CheckAfterZero(text);
        if (!line.empty()) lines.push_back(line);
        return lines;
      case LineCutter::Cut::End:
      case LineCutter::Cut::More:
        return lines;
    }
  }
}

}  // namespace chordwright
