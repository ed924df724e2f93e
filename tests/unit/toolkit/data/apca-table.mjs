// Writes apca-lc.tsv: APCA Lc of text-on-background pairs, computed by the apca-w3 package that APCA
// publishes as its reference. The unit tests read the file; they never run this script.
//
//   mkdir /tmp/apca && cd /tmp/apca && npm install apca-w3@0.1.9
//   node apca-table.mjs /tmp/apca > apca-lc.tsv
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const pinned = '0.1.9';
const root = process.argv[2];
if (!root) throw new Error('usage: node apca-table.mjs <folder holding node_modules/apca-w3>');
const pkg = path.join(root, 'node_modules', 'apca-w3');
const version = createRequire(import.meta.url)(path.join(pkg, 'package.json')).version;
if (version !== pinned) throw new Error(`apca-w3 ${version} found, ${pinned} wanted`);
const { APCAcontrast, sRGBtoY } = await import(pathToFileURL(path.join(pkg, 'src', 'apca-w3.js')));

const hex = (n) => n.toString(16).toUpperCase().padStart(6, '0');
const rgb = (n) => [(n >> 16) & 255, (n >> 8) & 255, n & 255];

const pairs = [
  [0x000000, 0xFFFFFF], [0xFFFFFF, 0x000000], [0x767676, 0xFFFFFF], [0xFFFFFF, 0x767676],
  [0x888888, 0xFFFFFF], [0x595959, 0xFFFFFF], [0x000000, 0x000000], [0xFFFFFF, 0xFFFFFF],
  [0x777777, 0x777777], [0x808080, 0x818181], [0x112233, 0xFFFFFF], [0xFFFF00, 0x0000FF],
  [0x0000FF, 0xFFFF00], [0xFF0000, 0x00FF00], [0x00FF00, 0xFF0000], [0x1E90FF, 0xFF8000],
  [0xFF8000, 0x1E90FF], [0x050505, 0x000000], [0x000000, 0x0A0A0A], [0x333333, 0xEEEEEE],
  [0xEEEEEE, 0x333333], [0x6B6B6B, 0x000000], [0xAAAAAA, 0x000000], [0x202020, 0x303030],
  // The end-to-end test's two screen colours on its background chip.
  [0x1E90FF, 0xFFFFE0], [0xFF8000, 0xFFFFE0],
];
// A fixed spread of further pairs, the same on every run.
let seed = 0x2545F491;
const next = () => { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; return seed >>> 8; };
for (let i = 0; i < 40; ++i) pairs.push([next() & 0xFFFFFF, next() & 0xFFFFFF]);

console.log(`# apca-w3 ${version}: text, background (RRGGBB), Lc = APCAcontrast(sRGBtoY(text), sRGBtoY(background))`);
for (const [text, back] of pairs)
  console.log(`${hex(text)}\t${hex(back)}\t${APCAcontrast(sRGBtoY(rgb(text)), sRGBtoY(rgb(back))).toPrecision(17)}`);
