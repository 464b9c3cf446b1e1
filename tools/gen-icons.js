#!/usr/bin/env node
// Turns the SVG outlines of the npm package lucide-static (installed by tools/npm-deps into
// build/npm) into the icon table ui/icon_paths.cpp, in the client's path language:
//   M x,y   L x,y   C x1,y1,x2,y2,x,y   Z
// absolute coordinates in the 24x24 box, at most two decimals, no spaces. Quadratics become
// cubics, arcs become cubics of at most 90 degrees each, circles, ellipses and rounded
// rectangles become cubics too. Also copies the package's licence to assets/licenses/.
//
// Usage: node tools/gen-icons.js [package dir]
'use strict';

const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const pkgDir = process.argv[2] || path.join(root, 'build/npm/node_modules/lucide-static');

// Index order is fixed: the client refers to icons by number.
const NAMES = [
  'hash', 'plus', 'x', 'check', 'settings', 'users', 'user', 'user-plus', 'send-horizontal',
  'message-square', 'log-out', 'shield', 'copy', 'pencil', 'trash-2', 'link', 'lock', 'mail',
  'phone', 'gamepad-2', 'crown', 'chevron-down', 'chevron-right', 'download', 'search', 'info',
  'palette', 'scale', 'compass', 'eye', 'eye-off', 'house', 'mic', 'mic-off', 'headphones',
  'headphone-off', 'volume-1', 'monitor', 'phone-off', 'paperclip', 'file', 'image', 'reply',
  'bell', 'bell-off', 'ban', 'calendar', 'folder', 'hammer', 'smile', 'volume-2', 'signal',
  'maximize-2', 'minimize-2', 'tag', 'door-open', 'upload', 'ellipsis', 'pin', 'arrow-up',
  'arrow-down', 'star', 'wrench', 'gem', 'heart', 'zap', 'flame', 'trophy', 'music', 'code-xml',
  'paintbrush', 'camera', 'book-open', 'rocket', 'swords', 'flag', 'badge-check', 'bot', 'moon',
  'sun', 'megaphone', 'key-round', 'bug', 'coffee', 'ghost', 'sparkles', 'leaf', 'rotate-cw',
  'grip-vertical', 'gift', 'globe', 'gavel', 'shield-check', 'handshake', 'sliders-horizontal',
  'activity',
];

// Control-point distance of a quarter circle drawn as one cubic: 4/3 * tan(pi/8).
const KAPPA = (4 / 3) * Math.tan(Math.PI / 8);

function fmt(v) {
  const r = Math.sign(v) * Math.round(Math.abs(v) * 100) / 100;
  return Object.is(r, -0) ? '0' : String(r);
}

// Collects the output commands of one icon.
class Out {
  constructor() { this.parts = []; }
  move(x, y) { this.parts.push('M' + fmt(x) + ',' + fmt(y)); }
  line(x, y) { this.parts.push('L' + fmt(x) + ',' + fmt(y)); }
  cubic(x1, y1, x2, y2, x, y) { this.parts.push('C' + [x1, y1, x2, y2, x, y].map(fmt).join(',')); }
  close() { this.parts.push('Z'); }
  text() { return this.parts.join(''); }
}

// Reads the numbers and flags of an SVG path's data, as the SVG grammar allows them
// ("1.5.5" is two numbers, "-1-2" too, arc flags may be written without separators).
class PathReader {
  constructor(d) { this.d = d; this.i = 0; }
  skipSeparators() {
    while (this.i < this.d.length && /[\s,]/.test(this.d[this.i])) this.i++;
  }
  atEnd() { this.skipSeparators(); return this.i >= this.d.length; }
  peekCommand() {
    this.skipSeparators();
    const c = this.d[this.i];
    return c !== undefined && /[MmLlHhVvCcSsQqTtAaZz]/.test(c) ? c : null;
  }
  number() {
    this.skipSeparators();
    const m = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/.exec(this.d.slice(this.i));
    if (!m) throw new Error(`number expected at ${this.i} in "${this.d}"`);
    this.i += m[0].length;
    return parseFloat(m[0]);
  }
  flag() {
    this.skipSeparators();
    const c = this.d[this.i];
    if (c !== '0' && c !== '1') throw new Error(`arc flag expected at ${this.i} in "${this.d}"`);
    this.i++;
    return c === '1';
  }
}

// Endpoint arc to cubics, following the endpoint-to-centre conversion of SVG's implementation
// notes, split into pieces of at most 90 degrees.
function arcToCubics(out, x1, y1, rx, ry, phiDeg, largeArc, sweep, x2, y2) {
  if (x1 === x2 && y1 === y2) return;
  rx = Math.abs(rx); ry = Math.abs(ry);
  if (rx === 0 || ry === 0) { out.line(x2, y2); return; }
  const phi = (phiDeg * Math.PI) / 180;
  const cosP = Math.cos(phi), sinP = Math.sin(phi);
  const dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  const x1p = cosP * dx + sinP * dy;
  const y1p = -sinP * dx + cosP * dy;
  // Radii too small for the endpoints are scaled up just enough.
  const lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) { const s = Math.sqrt(lambda); rx *= s; ry *= s; }
  const rx2 = rx * rx, ry2 = ry * ry;
  let num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  if (num < 0) num = 0;
  let coef = Math.sqrt(num / (rx2 * y1p * y1p + ry2 * x1p * x1p));
  if (largeArc === sweep) coef = -coef;
  const cxp = (coef * rx * y1p) / ry;
  const cyp = (-coef * ry * x1p) / rx;
  const cx = cosP * cxp - sinP * cyp + (x1 + x2) / 2;
  const cy = sinP * cxp + cosP * cyp + (y1 + y2) / 2;
  const angle = (ux, uy, vx, vy) => Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  const ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const theta1 = angle(1, 0, ux, uy);
  let dTheta = angle(ux, uy, vx, vy);
  if (!sweep && dTheta > 0) dTheta -= 2 * Math.PI;
  if (sweep && dTheta < 0) dTheta += 2 * Math.PI;

  const pieces = Math.max(1, Math.ceil(Math.abs(dTheta) / (Math.PI / 2) - 1e-9));
  const step = dTheta / pieces;
  const alpha = (4 / 3) * Math.tan(step / 4);
  // Point and derivative on the ellipse at angle t.
  const at = (t) => {
    const c = Math.cos(t), s = Math.sin(t);
    return [cx + rx * c * cosP - ry * s * sinP, cy + rx * c * sinP + ry * s * cosP,
            -rx * s * cosP - ry * c * sinP, -rx * s * sinP + ry * c * cosP];
  };
  let t = theta1;
  let [px, py, pdx, pdy] = at(t);
  for (let k = 0; k < pieces; k++) {
    const t2 = k === pieces - 1 ? theta1 + dTheta : t + step;
    const [qx, qy, qdx, qdy] = at(t2);
    // The last piece ends exactly on the given end point.
    const ex = k === pieces - 1 ? x2 : qx, ey = k === pieces - 1 ? y2 : qy;
    out.cubic(px + alpha * pdx, py + alpha * pdy, qx - alpha * qdx, qy - alpha * qdy, ex, ey);
    [px, py, pdx, pdy] = [qx, qy, qdx, qdy];
    t = t2;
  }
}

function convertPathData(out, d) {
  const r = new PathReader(d);
  let cx = 0, cy = 0;        // current point
  let sx = 0, sy = 0;        // start of the current subpath
  let lastCubic = null;      // second control point of the previous C/S, for S
  let lastQuad = null;       // control point of the previous Q/T, for T
  let closed = false;        // a Z was the last output, so a drawing command needs a new M
  let cmd = null;
  const ensureFigure = () => { if (closed) { out.move(cx, cy); closed = false; } };

  while (!r.atEnd()) {
    const next = r.peekCommand();
    if (next) { cmd = next; r.i++; }
    else if (cmd === null) throw new Error(`path must start with a command: "${d}"`);
    else if (cmd === 'Z' || cmd === 'z') throw new Error(`numbers after Z in "${d}"`);
    const rel = cmd === cmd.toLowerCase();
    const ox = rel ? cx : 0, oy = rel ? cy : 0;
    let cubic = null, quad = null;
    switch (cmd.toUpperCase()) {
      case 'M': {
        cx = ox + r.number(); cy = oy + r.number();
        sx = cx; sy = cy;
        out.move(cx, cy); closed = false;
        cmd = rel ? 'l' : 'L'; // further pairs are line-tos
        break;
      }
      case 'L': {
        ensureFigure();
        cx = ox + r.number(); cy = oy + r.number();
        out.line(cx, cy);
        break;
      }
      case 'H': {
        ensureFigure();
        cx = ox + r.number();
        out.line(cx, cy);
        break;
      }
      case 'V': {
        ensureFigure();
        cy = oy + r.number();
        out.line(cx, cy);
        break;
      }
      case 'C': {
        ensureFigure();
        const x1 = ox + r.number(), y1 = oy + r.number();
        const x2 = ox + r.number(), y2 = oy + r.number();
        const x = ox + r.number(), y = oy + r.number();
        out.cubic(x1, y1, x2, y2, x, y);
        cubic = [x2, y2]; cx = x; cy = y;
        break;
      }
      case 'S': {
        ensureFigure();
        const [x1, y1] = lastCubic ? [2 * cx - lastCubic[0], 2 * cy - lastCubic[1]] : [cx, cy];
        const x2 = ox + r.number(), y2 = oy + r.number();
        const x = ox + r.number(), y = oy + r.number();
        out.cubic(x1, y1, x2, y2, x, y);
        cubic = [x2, y2]; cx = x; cy = y;
        break;
      }
      case 'Q':
      case 'T': {
        ensureFigure();
        let qx, qy;
        if (cmd.toUpperCase() === 'Q') { qx = ox + r.number(); qy = oy + r.number(); }
        else [qx, qy] = lastQuad ? [2 * cx - lastQuad[0], 2 * cy - lastQuad[1]] : [cx, cy];
        const x = ox + r.number(), y = oy + r.number();
        // A quadratic raised to a cubic: control points two thirds of the way to Q.
        out.cubic(cx + (2 / 3) * (qx - cx), cy + (2 / 3) * (qy - cy),
                  x + (2 / 3) * (qx - x), y + (2 / 3) * (qy - y), x, y);
        quad = [qx, qy]; cx = x; cy = y;
        break;
      }
      case 'A': {
        ensureFigure();
        const rx = r.number(), ry = r.number(), phi = r.number();
        const large = r.flag(), sweep = r.flag();
        const x = ox + r.number(), y = oy + r.number();
        arcToCubics(out, cx, cy, rx, ry, phi, large, sweep, x, y);
        cx = x; cy = y;
        break;
      }
      case 'Z': {
        if (!closed) out.close();
        closed = true;
        cx = sx; cy = sy;
        break;
      }
    }
    lastCubic = cubic;
    lastQuad = quad;
  }
}

function ellipse(out, cx, cy, rx, ry) {
  const kx = KAPPA * rx, ky = KAPPA * ry;
  out.move(cx + rx, cy);
  out.cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  out.cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  out.cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  out.cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  out.close();
}

function rect(out, x, y, w, h, rx, ry) {
  // Missing radii follow each other; both are clamped to half the side.
  if (rx === undefined && ry === undefined) rx = ry = 0;
  else if (rx === undefined) rx = ry;
  else if (ry === undefined) ry = rx;
  rx = Math.min(Math.abs(rx), w / 2); ry = Math.min(Math.abs(ry), h / 2);
  if (rx === 0 || ry === 0) {
    out.move(x, y); out.line(x + w, y); out.line(x + w, y + h); out.line(x, y + h); out.close();
    return;
  }
  const kx = KAPPA * rx, ky = KAPPA * ry;
  const r = x + w, b = y + h;
  out.move(x + rx, y);
  if (x + rx < r - rx) out.line(r - rx, y);
  out.cubic(r - rx + kx, y, r, y + ry - ky, r, y + ry);
  if (y + ry < b - ry) out.line(r, b - ry);
  out.cubic(r, b - ry + ky, r - rx + kx, b, r - rx, b);
  if (x + rx < r - rx) out.line(x + rx, b);
  out.cubic(x + rx - kx, b, x, b - ry + ky, x, b - ry);
  if (y + ry < b - ry) out.line(x, y + ry);
  out.cubic(x, y + ry - ky, x + rx - kx, y, x + rx, y);
  out.close();
}

function points(attr) {
  const nums = (attr || '').trim().split(/[\s,]+/).filter((s) => s !== '').map(Number);
  const pts = [];
  for (let i = 0; i + 1 < nums.length; i += 2) pts.push([nums[i], nums[i + 1]]);
  return pts;
}

function attributes(text) {
  const attrs = {};
  for (const m of text.matchAll(/([a-zA-Z][\w:-]*)\s*=\s*"([^"]*)"/g)) attrs[m[1]] = m[2];
  return attrs;
}

function convertSvg(svg, name) {
  const out = new Out();
  const num = (a, k) => (a[k] === undefined ? undefined : parseFloat(a[k]));
  const body = svg.replace(/<!--[\s\S]*?-->/g, '');
  for (const m of body.matchAll(/<([a-z]+)\b([^>]*?)\/?>/g)) {
    const tag = m[1];
    const a = attributes(m[2]);
    if (a.transform) throw new Error(`${name}: transforms are not handled`);
    switch (tag) {
      case 'svg': case 'g': break;
      case 'path': convertPathData(out, a.d || ''); break;
      case 'circle': ellipse(out, num(a, 'cx') || 0, num(a, 'cy') || 0, num(a, 'r'), num(a, 'r')); break;
      case 'ellipse': ellipse(out, num(a, 'cx') || 0, num(a, 'cy') || 0, num(a, 'rx'), num(a, 'ry')); break;
      case 'rect':
        rect(out, num(a, 'x') || 0, num(a, 'y') || 0, num(a, 'width'), num(a, 'height'),
             num(a, 'rx'), num(a, 'ry'));
        break;
      case 'line':
        out.move(num(a, 'x1') || 0, num(a, 'y1') || 0);
        out.line(num(a, 'x2') || 0, num(a, 'y2') || 0);
        break;
      case 'polyline':
      case 'polygon': {
        const pts = points(a.points);
        if (pts.length === 0) break;
        out.move(...pts[0]);
        for (const p of pts.slice(1)) out.line(...p);
        if (tag === 'polygon') out.close();
        break;
      }
      default: throw new Error(`${name}: unexpected element <${tag}>`);
    }
  }
  return out.text();
}

function main() {
  const pkg = JSON.parse(fs.readFileSync(path.join(pkgDir, 'package.json'), 'utf8'));
  const rows = [['none', '']];
  for (const name of NAMES) {
    const svg = fs.readFileSync(path.join(pkgDir, 'icons', name + '.svg'), 'utf8');
    const p = convertSvg(svg, name);
    if (!p.startsWith('M')) throw new Error(`${name}: empty or odd path`);
    // Outlines belong in the 24x24 box; control points may stray a little.
    for (const v of p.match(/-?[\d.]+/g)) {
      if (+v < -1 || +v > 25) throw new Error(`${name}: coordinate ${v} outside the box`);
    }
    rows.push([name, p]);
  }
  if (rows.length !== 97) throw new Error('the table must have 97 entries');

  const lines = [];
  lines.push(`// Generated by tools/gen-icons.js from lucide-static ${pkg.version} (ISC licence, see`);
  lines.push('// assets/licenses/lucide-static-LICENSE). Do not edit by hand: run the generator again.');
  lines.push('#include "ui/icons.h"');
  lines.push('');
  lines.push('const IconEntry kIconTable[kIconCount] = {');
  rows.forEach(([name, p], i) => {
    lines.push(`    {"${name}", "${p}"}, // ${i}`);
  });
  lines.push('};');
  lines.push('');
  fs.writeFileSync(path.join(root, 'ui/icon_paths.cpp'), lines.join('\n'));

  const licenceDir = path.join(root, 'assets/licenses');
  fs.mkdirSync(licenceDir, { recursive: true });
  fs.copyFileSync(path.join(pkgDir, 'LICENSE'), path.join(licenceDir, 'lucide-static-LICENSE'));

  const lengths = rows.slice(1).map(([n, p]) => [p.length, n]).sort((a, b) => b[0] - a[0]);
  const total = lengths.reduce((s, [l]) => s + l, 0);
  console.log(`lucide-static ${pkg.version}: ${rows.length - 1} icons, ${total} characters of path, ` +
              `longest ${lengths[0][1]} with ${lengths[0][0]}`);
}

main();
