// Times the peer parser on one ADIF file; prints one JSON line.
// Usage: node peer_parse.js FILE [ROUNDS]
'use strict';
const fs = require('fs');
const path = require('path');
let AdifParser;
try {
  ({ AdifParser } = require(path.join(__dirname, 'node_modules', 'adif-parser-ts')));
} catch (e) {
  console.log(JSON.stringify({ error: 'adif-parser-ts not installed' }));
  process.exit(2);
}
const file = process.argv[2];
const rounds = Number(process.argv[3] || 3);
const text = fs.readFileSync(file, 'latin1');
let best = Infinity;
let bestCpu = Infinity;
let records = 0;
for (let i = 0; i < rounds; i++) {
  const c0 = process.cpuUsage();
  const t0 = process.hrtime.bigint();
  const parsed = AdifParser.parseAdi(text);
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const c = process.cpuUsage(c0);
  const cpuMs = (c.user + c.system) / 1000;
  records = parsed.records ? parsed.records.length : 0;
  if (ms < best) best = ms;
  if (cpuMs < bestCpu) bestCpu = cpuMs;
}
// cpuMs counts every thread of the process (the collector's helpers too).
console.log(JSON.stringify({ ms: best, cpuMs: bestCpu, records }));
