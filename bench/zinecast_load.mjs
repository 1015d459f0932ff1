// Load benchmark for zinecast, on loopback only and bounded: N readers at once (200 by default),
// each pressing a key every second for S seconds (60), through the WebSocket as the page does.
// Prints key-to-screen latency through the server (from the key sent to the first output after
// it), the server's CPU and memory, and memory per reader (the readers' processes, PSS).
//   node bench/zinecast_load.mjs <zinecast> <magazine folder> [--readers N] [--seconds S]
//                                [-- extra zinecast arguments]
import net from 'node:net';
import { readFileSync } from 'node:fs';
import { startServer, descendants } from '../tests/cast/cast_server.mjs';

const argv = process.argv.slice(2);
const [zinecast, magazine] = argv;
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? Number(argv[i + 1]) : fallback;
};
const readers = Math.min(option('--readers', 200), 1000);
const seconds = Math.min(option('--seconds', 60), 600);
const extra = argv.includes('--') ? argv.slice(argv.indexOf('--') + 1) : [];

const server = await startServer(zinecast, ['--readers', String(readers + 8), ...extra, magazine]);
const pid = server.child.pid;
const ticks = () => {
  const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(f[11]) + Number(f[12]);  // utime + stime, in clock ticks (100 a second)
};
const kB = (p, field, file = 'status') => {
  try {
    const m = readFileSync(`/proc/${p}/${file}`, 'utf8').match(new RegExp(field + ':\\s+(\\d+)'));
    return m ? Number(m[1]) : 0;
  } catch { return 0; }
};

function frame(payload, first = 0x82) {
  const body = Buffer.from(payload);
  const head = body.length < 126 ? Buffer.from([first, 0x80 | body.length])
    : Buffer.from([first, 0x80 | 126, body.length >> 8, body.length & 255]);
  return Buffer.concat([head, Buffer.alloc(4), body]);  // a zero mask leaves the bytes as they are
}

// One reader: counts output bytes after the handshake; `waiting` is the time a key was sent.
function reader() {
  return new Promise((resolve, reject) => {
    const r = { bytes: 0, sent: 0, latencies: [], open: false, head: true, buffer: Buffer.alloc(0) };
    const s = net.connect(server.port, '127.0.0.1', () => s.write(
      'GET /session HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
      'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n'));
    r.socket = s;
    s.setNoDelay(true);
    s.on('data', (d) => {
      r.buffer = Buffer.concat([r.buffer, d]);
      if (r.head) {
        const end = r.buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        r.head = false;
        r.buffer = r.buffer.subarray(end + 4);
      }
      // Whole frames: output counts, pings are answered as a browser does.
      let output = false;
      while (r.buffer.length >= 2) {
        let n = r.buffer[1] & 127, start = 2;
        if (n === 126) { if (r.buffer.length < 4) break; n = r.buffer.readUInt16BE(2); start = 4; }
        else if (n === 127) { if (r.buffer.length < 10) break; n = Number(r.buffer.readBigUInt64BE(2)); start = 10; }
        if (r.buffer.length < start + n) break;
        const opcode = r.buffer[0] & 15;
        const payload = r.buffer.subarray(start, start + n);
        if (opcode === 9) s.write(frame(payload, 0x8a));
        if (opcode === 2 || opcode === 0) { r.bytes += n; output = true; }
        r.buffer = r.buffer.subarray(start + n);
      }
      if (!output) return;
      if (r.sent) {
        r.latencies.push(Number(process.hrtime.bigint() - r.sent) / 1e6);
        r.sent = 0;
      }
      if (!r.open && r.bytes > 4000) { r.open = true; resolve(r); }
    });
    s.on('error', reject);
    s.on('close', () => { if (!r.open) reject(new Error('closed before its first screen')); });
  });
}
let keysSent = 0;
const key = (r, bytes) => {
  ++keysSent;
  r.sent = process.hrtime.bigint();
  r.socket.write(frame('0' + bytes));
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const idleRss = kB(pid, 'VmRSS');
const all = [];
for (let i = 0; i < readers; ++i) {
  all.push(await reader());
}
for (const r of all) { r.socket.write(frame('0\r')); }  // from the first screen to the menu
await sleep(2000);
for (const r of all) { r.latencies = []; r.sent = 0; }

const startTicks = ticks();
const started = Date.now();
let peakRss = 0;
// Each reader presses Down or Up once a second, at its own moment within the second.
const timers = all.map((r, i) => {
  let n = 0;
  const offset = Math.floor((i * 1000) / readers);
  return setTimeout(function press() {
    key(r, n++ % 2 ? '\x1b[A' : '\x1b[B');
    r.timer = setTimeout(press, 1000);
  }, offset);
});
while (Date.now() - started < seconds * 1000) {
  await sleep(1000);
  peakRss = Math.max(peakRss, kB(pid, 'VmRSS'));
}
timers.forEach(clearTimeout);
for (const r of all) clearTimeout(r.timer);
const wall = (Date.now() - started) / 1000;
const cpu = (ticks() - startTicks) / 100 / wall * 100;

const children = descendants(pid);
const pss = children.reduce((sum, p) => sum + kB(p, 'Pss', 'smaps_rollup'), 0);
const rss = children.reduce((sum, p) => sum + kB(p, 'VmRSS'), 0);
const serverRss = kB(pid, 'VmRSS');
const latencies = all.flatMap((r) => r.latencies).sort((a, b) => a - b);
const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
const unanswered = all.reduce((n, r) => n + (r.sent ? 1 : 0), 0);

const ended = all.filter((r) => r.socket.destroyed || r.socket.readableEnded).length;
for (const r of all) r.socket.destroy();
await server.stop();
const events = server.log().split('\n').filter((l) => l && !/ in slot \d+$/.test(l));

const mb = (k) => (k / 1024).toFixed(2) + ' MB';
console.log(`zinecast under load: ${readers} readers, a key each per second for ${wall.toFixed(0)} s (${keysSent} keys sent, ${latencies.length} answered, ${unanswered} unanswered at the end)`);
console.log(`key to screen through the server: median ${at(0.5).toFixed(2)} ms, 99th percentile ${at(0.99).toFixed(2)} ms, max ${latencies[latencies.length - 1].toFixed(2)} ms`);
console.log(`server: ${cpu.toFixed(2)}% of one core, memory ${mb(serverRss)} (idle ${mb(idleRss)}, peak ${mb(peakRss)})`);
console.log(`readers' processes: ${children.length}, PSS ${mb(pss)} in all, ${mb(pss / readers)} per reader (RSS ${mb(rss / readers)} per reader)`);
if (ended) console.log(`${ended} sessions ended during the run; the server said:\n${events.slice(0, 20).join('\n')}`);
console.log(`per reader with the server's share: ${mb((pss + serverRss - idleRss) / readers)}`);
