// Writes the table of CSS colour texts that paste is held against: each text as
// @csstools/css-color-parser reads it (or "refused"), brought into sRGB by colorjs.io's CSS Color 4 gamut
// mapping (method "css": the binary search on OKLCh chroma with deltaE OK 0.02), both at the versions that
// package-lock.json pins. The parser's own sRGB output maps by another method (a ray trace), so only its
// reading is taken, as unrounded OKLCh. Run from this folder:
//   npm ci && node generate.mjs > ../../tests/unit/pickers/data/css-colors.tsv
import { color, serializeOKLCH } from '@csstools/css-color-parser';
import Color from 'colorjs.io';
import { parseComponentValue } from '@csstools/css-parser-algorithms';
import { tokenize } from '@csstools/css-tokenizer';
import { readFileSync } from 'node:fs';
import { sRGB_to_XYZ_D65, XYZ_D65_to_OKLCH } from '@csstools/color-helpers';

const versionOf = (name) =>
    JSON.parse(readFileSync(new URL(`./node_modules/${name}/package.json`, import.meta.url))).version;
const versions = `@csstools/css-color-parser ${versionOf('@csstools/css-color-parser')}, colorjs.io ${versionOf('colorjs.io')}`;

// A fixed seed, so that the table changes only when this script does.
let seed = 0x7157;
function random() {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const between = (lo, hi, decimals = 2) => Number((lo + random() * (hi - lo)).toFixed(decimals));
const hex2 = (v) => v.toString(16).padStart(2, '0');
const byte = () => Math.floor(random() * 256);

const texts = [];
const add = (t) => texts.push(t);

// Hexadecimal forms, alpha included.
for (let i = 0; i < 40; ++i) {
    const r = byte(), g = byte(), b = byte(), a = pick([255, 0, 128, byte()]);
    add(pick(['#', '#']) + hex2(r) + hex2(g) + hex2(b));
    add('#' + hex2(r) + hex2(g) + hex2(b) + hex2(a));
    add('#' + (r >> 4).toString(16) + (g >> 4).toString(16) + (b >> 4).toString(16));
    add('#' + (r >> 4).toString(16) + (g >> 4).toString(16) + (b >> 4).toString(16) + (a >> 4).toString(16));
}
// Keywords: every named colour, and those that name no colour a paste could keep.
for (const name of ['aliceblue', 'rebeccapurple', 'DodgerBlue', 'grey', 'lightgoldenrodyellow', 'cyan', 'aqua',
                    'transparent', 'currentcolor', 'currentColor', 'Canvas', 'CanvasText', 'ButtonFace',
                    'Highlight', 'AccentColor', 'ThreeDFace', 'WindowText', 'notacolour', 'rebecca-purple'])
    add(name);

const alphas = () => pick(['', '', '', ' / 50%', ' / 0.25', ' / 1', ' / none', ' / 100%', ' / 0']);
const legacyAlpha = () => pick(['', '', ', 0.5', ', 1', ', 40%']);
const hue = () => pick([
    () => `${between(-400, 800, 1)}`, () => `${between(0, 360, 2)}deg`, () => `${between(-7, 7, 3)}rad`,
    () => `${between(0, 400, 1)}grad`, () => `${between(-2, 2, 3)}turn`, () => 'none',
])();
const pct = (lo, hi) => `${between(lo, hi, 2)}%`;

// rgb() and rgba().
for (let i = 0; i < 140; ++i) {
    const f = pick(['rgb', 'rgba']);
    const n = () => pick([() => `${byte()}`, () => `${between(-30, 290, 1)}`, () => pct(-10, 110), () => 'none'])();
    const nums = () => `${byte()}`;
    switch (i % 5) {
    case 0: add(`${f}(${nums()}, ${nums()}, ${nums()}${legacyAlpha()})`); break;
    case 1: add(`${f}(${pct(0, 100)}, ${pct(0, 100)}, ${pct(-5, 105)}${legacyAlpha()})`); break;
    case 2: add(`${f}(${n()} ${n()} ${n()}${alphas()})`); break;
    case 3: add(`${f}(${nums()}, ${pct(0, 100)}, ${nums()})`); break; // mixed in the comma syntax
    case 4: add(`${f}(${between(0, 255, 3)} ${between(-20, 275, 3)} ${between(0, 255, 1)}${alphas()})`); break;
    }
}
// hsl() and hsla(): saturation and lightness beyond 0..100 too.
for (let i = 0; i < 160; ++i) {
    const f = pick(['hsl', 'hsla']);
    switch (i % 4) {
    case 0: add(`${f}(${between(-360, 720, 1)}, ${pct(0, 100)}, ${pct(0, 100)}${legacyAlpha()})`); break;
    case 1: add(`${f}(${hue()} ${pct(-20, 180)} ${pct(-10, 110)}${alphas()})`); break;
    case 2: add(`${f}(${hue()} ${between(0, 150, 1)} ${between(0, 100, 1)}${alphas()})`); break;
    case 3: add(`${f}(${between(0, 360, 0)}, ${between(0, 100, 0)}, ${pct(0, 100)})`); break; // a bare number
    }
}
// hwb().
for (let i = 0; i < 100; ++i)
    add(`hwb(${hue()} ${pick([pct(-10, 80), `${between(0, 70, 1)}`, 'none'])} ${pick([pct(-10, 80), `${between(0, 70, 1)}`])}${alphas()})`);
// lab() and lch(), inside and far outside sRGB.
for (let i = 0; i < 150; ++i) {
    const L = pick([pct(-5, 105), `${between(0, 100, 2)}`, 'none']);
    if (i % 2)
        add(`lab(${L} ${pick([`${between(-160, 160, 2)}`, pct(-100, 100), 'none'])} ${pick([`${between(-160, 160, 2)}`, pct(-100, 100)])}${alphas()})`);
    else
        add(`lch(${L} ${pick([`${between(0, 160, 2)}`, pct(-10, 110), `${between(-20, 40, 2)}`])} ${hue()}${alphas()})`);
}
// oklab() and oklch().
for (let i = 0; i < 150; ++i) {
    const L = pick([pct(-5, 105), `${between(0, 1, 4)}`, `${between(-0.1, 1.1, 3)}`]);
    if (i % 2)
        add(`oklab(${L} ${pick([`${between(-0.45, 0.45, 4)}`, pct(-100, 100), 'none'])} ${pick([`${between(-0.45, 0.45, 4)}`, pct(-100, 100)])}${alphas()})`);
    else
        add(`oklch(${L} ${pick([`${between(0, 0.45, 4)}`, pct(0, 110), `${between(-0.1, 0.2, 3)}`])} ${hue()}${alphas()})`);
}
// color() in every predefined space.
const spaces = ['srgb', 'srgb-linear', 'display-p3', 'a98-rgb', 'prophoto-rgb', 'rec2020', 'xyz', 'xyz-d50', 'xyz-d65'];
for (let i = 0; i < 270; ++i) {
    const space = spaces[i % spaces.length];
    const c = () => pick([() => `${between(0, 1, 4)}`, () => `${between(-0.2, 1.2, 3)}`, () => pct(0, 100), () => 'none'])();
    add(`color(${space} ${c()} ${c()} ${c()}${alphas()})`);
}
// calc(): nested, the four operators, angle units for a hue; and sums of unlike types, which fail.
const calcs = [
    'rgb(calc(255 / 2) calc(10 * 3) calc(100 - 40))', 'rgb(calc(50% + 10%) 0 0)', 'rgb(calc(calc(100 + 50) * 1) 0 0)',
    'rgb(calc((20 + 30) * (1 + 1)) 64 calc(-10 + 300))', 'rgb(calc(50% + 10) 0 0)', 'rgb(calc(10deg) 0 0)',
    'hsl(calc(120deg + 0.1turn) 50% 50%)', 'hsl(calc(1rad * 2) calc(25% * 2) 40%)', 'hsl(calc(360 / 3) 100% 50%)',
    'hsl(calc(90deg - 100grad) 80% 30%)', 'hsl(calc(0.5turn) 50% calc(100% / 4))', 'hsl(calc(120 + 10deg) 50% 50%)',
    'oklch(calc(50% + 20%) calc(0.1 + 0.05) calc(200deg + 0.1rad))', 'oklch(70% 0.1 calc(pi * 1rad))',
    'lab(calc(30 + 20) calc(-40 * 1.5) calc(80 / 2))', 'lch(calc(60% - 5%) calc(30 * 2) calc(1turn / 3))',
    'hwb(calc(30deg * 4) calc(10% + 5%) 20%)', 'color(display-p3 calc(0.5 + 0.5) calc(1 - 1) calc(0.2 * 2))',
    'rgb(calc(255 * (1 - (0.25 + 0.25))) 0 0)', 'rgb(calc(calc(calc(64))) 0 0)', 'rgb(calc(100 + ) 0 0)',
    'rgb(calc(100 +20) 0 0)', 'rgb(calc(e * 50) 0 0)', 'rgb(calc(255 / 0) 0 0)', 'hsl(calc(10% + 20deg) 50% 50%)',
    'oklab(calc(0.5) calc(0.1 * -1) calc(-0.1))', 'rgb(calc(10px) 0 0)',
];
calcs.forEach(add);
// Texts that are no colour.
for (const junk of ['rgb(1, 2)', 'rgb(1 2 3 4)', 'rgb(1, 2 3)', 'rgb(1 2 3 /)', 'rgb(1, 2, 3', 'rgb(1deg 2 3)',
                    'rgb(none, 2, 3)', 'hsl(10% 20% 30%)', 'oklch(50% 0.1 10%)', 'lab(50 20)', 'color(foo 1 2 3)',
                    'color(srgb 1 2)', 'color(1 0 0)', 'hwb(10, 20%, 30%)', 'lab(50, 20, 30)', 'oklch(50% 0.1 20 / 1deg)',
                    '#12345', '#ggg', 'rgb(a b c)', 'hsl(120 50% 50% 10%)', 'rgb(10 20 30 / 50% / 1)'])
    add(junk);

// The oklch() text Copy as writes (L in percent to two decimals, C to five, H to two, trailing zeros
// dropped, hue 0 for a grey), computed here by the helpers' own CSS Color 4 route; each must read back as
// the colour it came from.
const trimmed = (v, d) => {
    let s = v.toFixed(d);
    if (s.includes('.'))
        s = s.replace(/0+$/, '').replace(/\.$/, '');
    return s === '-0' ? '0' : s;
};
const copies = new Map();
function oklchCopy(r, g, b) {
    const [L, C, H] = XYZ_D65_to_OKLCH(sRGB_to_XYZ_D65([r / 255, g / 255, b / 255]));
    const chroma = trimmed(C, 5);
    let h = chroma === '0' || Number.isNaN(H) ? '0' : trimmed(H, 2);
    if (h === '360')
        h = '0';
    const text = `oklch(${trimmed(L * 100, 2)}% ${chroma} ${h})`;
    copies.set(text, '#' + hex2(r) + hex2(g) + hex2(b));
    add(text);
}
for (const [r, g, b] of [[0, 0xb8, 0xc1], [0, 0, 0], [255, 255, 255], [128, 128, 128], [255, 0, 0], [0, 0, 255],
                         [0, 255, 0], [1, 2, 3], [254, 255, 255], [127, 127, 128]])
    oklchCopy(r, g, b);
for (let i = 0; i < 400; ++i)
    oklchCopy(byte(), byte(), byte());

const out = [`# CSS colour texts and their sRGB bytes, read and gamut-mapped by ${versions}`,
             '# (the unrounded 0..255 channels follow the bytes; then alpha; then,',
             '# for an oklch() text as Copy as writes it, the colour it was written for).',
             '# Generated by tools/css-reference/generate.mjs; do not edit.'];
for (const text of texts) {
    const data = color(parseComponentValue(tokenize({ css: text })));
    if (!data) {
        out.push(`${text}\trefused`);
        continue;
    }
    const oklch = serializeOKLCH(data).value
                      .filter((v) => v.type === 'token' && v.value[4] && typeof v.value[4].value === 'number')
                      .map((v) => v.value[4].value);
    // A grey's hue is powerless; the parser writes it as NaN.
    const lch = oklch.slice(0, 3).map((v) => (Number.isNaN(v) ? 0 : v));
    while (lch.length < 3)
        lch.push(0);
    const srgb = new Color('oklch', lch).toGamut({ space: 'srgb', method: 'css' }).to('srgb').coords;
    const exact = srgb.map((v) => Math.min(255, Math.max(0, 255 * v)));
    const bytes = exact.map((v) => Math.round(v));
    const alpha = data.alpha === undefined || data.alpha === null ? 1 : Number(data.alpha);
    const copy = copies.has(text) ? `\tcopy of ${copies.get(text)}` : '';
    out.push(`${text}\t${bytes.join(' ')}\t${exact.map((v) => v.toFixed(6)).join(' ')}\t${Number.isNaN(alpha) ? 0 : alpha}${copy}`);
}
console.log(out.join('\n'));
