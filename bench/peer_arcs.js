#!/usr/bin/env node
// The peer of the benchmark's side-by-side row: gcode-toolpath (cncjs's toolpath
// interpreter, on npm) reads the program, and every arc it reports is cut into the
// segments chordwright-convert writes for it (the larger of its length over the length
// limit and its sweep over the angle limit, rounded up; equal angle steps, the last
// segment ending at the arc's end) and written as G1 lines with 4 decimals, as are the
// straight moves. Centres are read relative to the start (RS274), as the arcs program
// is, read with --reading standard.
//
//   node bench/peer_arcs.js PREFIX --max-segment-length L --max-angle A INPUT OUTPUT
//
// PREFIX is the folder npm installed gcode-toolpath into (bench/run.sh --peer: peer/ in
// the build folder). Prints "arcs N segments M" on standard output at the end.
'use strict';

const fs = require('fs');

const args = process.argv.slice(2);
if (args.length !== 7 || args[1] !== '--max-segment-length' || args[3] !== '--max-angle') {
  process.stderr.write('usage: peer_arcs.js PREFIX --max-segment-length L --max-angle A INPUT OUTPUT\n');
  process.exit(2);
}
const Toolpath = require(require.resolve('gcode-toolpath', { paths: [args[0]] }));
const maxLength = Number(args[2]);
const maxAngle = (Number(args[4]) * Math.PI) / 180;
const inputPath = args[5];
const outputPath = args[6];

const fd = fs.openSync(outputPath, 'w');
let pending = [];
let pendingBytes = 0;
function write(line) {
  pending.push(line);
  pendingBytes += line.length + 2;
  if (pendingBytes >= 1 << 20) flush();
}
function flush() {
  if (pending.length > 0) fs.writeSync(fd, pending.join('\r\n') + '\r\n');
  pending = [];
  pendingBytes = 0;
}

// The interpreter hands arcs over in the plane's own axes (G18: x is Z, y is X; G19: x is
// Y, y is Z); back to X Y Z.
function toXYZ(plane, v) {
  if (plane === 'G18') return [v.y, v.z, v.x];
  if (plane === 'G19') return [v.z, v.x, v.y];
  return [v.x, v.y, v.z];
}
function move(code, p) {
  write(`${code} X${p[0].toFixed(4)} Y${p[1].toFixed(4)} Z${p[2].toFixed(4)}`);
}

let arcs = 0;
let segments = 0;
const toolpath = new Toolpath({
  addLine: (modal, v1, v2) => move(modal.motion === 'G0' ? 'G0' : 'G1', [v2.x, v2.y, v2.z]),
  addArcCurve: (modal, v1, v2, v0) => {
    const radius = Math.hypot(v1.x - v0.x, v1.y - v0.y);
    const from = Math.atan2(v1.y - v0.y, v1.x - v0.x);
    let sweep = Math.atan2(v2.y - v0.y, v2.x - v0.x) - from;
    // An end on the start is a full circle.
    if (modal.motion === 'G2' && sweep >= 0) sweep -= 2 * Math.PI;
    if (modal.motion === 'G3' && sweep <= 0) sweep += 2 * Math.PI;
    const n = Math.max(1, Math.ceil((radius * Math.abs(sweep)) / maxLength), Math.ceil(Math.abs(sweep) / maxAngle));
    for (let k = 1; k < n; ++k) {
      const a = from + (sweep * k) / n;
      const p = { x: v0.x + radius * Math.cos(a), y: v0.y + radius * Math.sin(a), z: v1.z + ((v2.z - v1.z) * k) / n };
      move('G1', toXYZ(modal.plane, p));
    }
    move('G1', toXYZ(modal.plane, v2));
    arcs += 1;
    segments += n;
  },
});
toolpath.loadFromFile(inputPath, (error) => {
  if (error) {
    process.stderr.write(`peer_arcs.js: ${error.message || error}\n`);
    process.exit(1);
  }
  flush();
  fs.closeSync(fd);
  process.stdout.write(`arcs ${arcs} segments ${segments}\n`);
});
