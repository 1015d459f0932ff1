// zinecast against hostile clients, over raw sockets: oversized and malformed WebSocket frames,
// paths that try to leave the page, a flood of connections past the limits, and a reader that
// never reads its output. After each, the server still serves and no reader's process is left.
//   node hostile_test.mjs <zinecast> <magazine folder> [extra zinecast arguments]
import net from 'node:net';
import { readFileSync } from 'node:fs';
import { startServer, until, fail } from './cast_server.mjs';

const [zinecast, magazine, ...extra] = process.argv.slice(2);

// A raw client: the bytes it received and whether the server has closed it.
function connect(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => resolve(client));
    const client = { socket, data: Buffer.alloc(0), closed: false };
    socket.on('data', (d) => { client.data = Buffer.concat([client.data, d]); });
    socket.on('close', () => { client.closed = true; });
    socket.on('error', () => { });
  });
}

async function get(port, target, method = 'GET') {
  const c = await connect(port);
  c.socket.write(`${method} ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
  await until(`no answer to ${target}`, () => c.closed);
  return c.data.toString('latin1');
}

// A client frame: masked unless told otherwise.
function frame(opcode, payload, { mask = true, rsv = 0, length } = {}) {
  const n = length ?? payload.length;
  const head = [0x80 | rsv | opcode];
  const m = mask ? 0x80 : 0;
  if (n < 126) head.push(m | n);
  else if (n < 65536) head.push(m | 126, n >> 8, n & 255);
  else {
    head.push(m | 127);
    const big = Buffer.alloc(8);
    big.writeBigUInt64BE(BigInt(n));
    head.push(...big);
  }
  const key = Buffer.from([1, 2, 3, 4]);
  const body = Buffer.from(payload);
  if (mask) for (let i = 0; i < body.length; ++i) body[i] ^= key[i % 4];
  return Buffer.concat([Buffer.from(head), mask ? key : Buffer.alloc(0), body]);
}

// Server frames, as far as they have arrived.
function frames(buffer) {
  const out = [];
  let at = buffer.indexOf('\r\n\r\n') + 4;
  while (at + 2 <= buffer.length) {
    let n = buffer[at + 1] & 127, start = at + 2;
    if (n === 126) { n = buffer.readUInt16BE(at + 2); start = at + 4; }
    else if (n === 127) { n = Number(buffer.readBigUInt64BE(at + 2)); start = at + 10; }
    if (start + n > buffer.length) break;
    out.push({ opcode: buffer[at] & 15, payload: buffer.subarray(start, start + n) });
    at = start + n;
  }
  return out;
}
const closeCode = (c) => {
  const close = frames(c.data).find((f) => f.opcode === 8);
  return close && close.payload.length >= 2 ? close.payload.readUInt16BE(0) : null;
};
const output = (c) => Buffer.concat(frames(c.data).filter((f) => f.opcode === 2 || f.opcode === 0)
  .map((f) => f.payload)).toString('utf8');

async function session(port) {
  const c = await connect(port);
  c.socket.write('GET /session HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n' +
    'Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n' +
    'Sec-WebSocket-Version: 13\r\n\r\n');
  await until('no WebSocket handshake', () => c.data.includes('\r\n\r\n'));
  if (!c.data.toString('latin1').startsWith('HTTP/1.1 101')) fail('handshake: ' + c.data);
  return c;
}
const keys = (c, text) => c.socket.write(frame(2, Buffer.concat([Buffer.from('0'), Buffer.from(text)])));
const intro = (c, step = '') => until(() => step + ': no intro screen: ' + c.data.length + ' bytes', () => output(c).includes('any key>') || c.closed)
  .then(() => { if (c.closed) fail('the session closed before its first screen: ' + server.log()); });

const server = await startServer(zinecast, [...extra, '--readers', '3', magazine]);
const noneLeft = (what) => until(`${what}: processes left: ${server.descendants()}`,
  () => server.descendants().length === 0);

try {
  // Paths: only the page and its assets exist.
  for (const target of ['/../../etc/passwd', '/..%2f..%2fetc%2fpasswd', '/%2e%2e/%2e%2e/etc/passwd',
    '//etc/passwd', '/CFG.MEU', '/cfg.meu', '/show', '/./page.js', '/session/../page.js',
    '/page.js/..', '/vendor/xterm.js', '../CFG.MEU', '/?../../CFG.MEU=1']) {
    const answer = await get(server.port, target);
    const expected = target.startsWith('/?') ? 'HTTP/1.1 200' : 'HTTP/1.1 404';
    if (!answer.startsWith(expected) && !(target === '../CFG.MEU' && answer.startsWith('HTTP/1.1 400')) &&
        !(target === '../CFG.MEU' && answer === '')) {
      fail(`${target}: ${answer.split('\r\n')[0] || '(nothing)'}`);
    }
    if (/root:|PAPER LANTERN|Welcome to The Paper/.test(answer)) fail(`${target} leaked a file`);
  }
  if (!(await get(server.port, '/', 'DELETE')).startsWith('HTTP/1.1 405')) fail('DELETE / was served');
  const huge = await connect(server.port);
  huge.socket.write('GET / HTTP/1.1\r\nHost: x\r\nX-Long: ' + 'a'.repeat(20000) + '\r\n\r\n');
  await until('an oversized request was not closed', () => huge.closed);
  if (huge.data.toString().includes('200 OK')) fail('an oversized request was answered');

  // Frames: each fault closes its session with the right code and ends its program.
  const cases = [
    ['a message over the cap', frame(2, '0' + 'a'.repeat(8000)), 1009],
    ['a frame announcing 1 TB', frame(2, '', { length: 2 ** 40 }), 1009],
    ['an unmasked frame', frame(2, '0x', { mask: false }), 1002],
    ['reserved bits', frame(2, '0x', { rsv: 0x40 }), 1002],
    ['an unknown opcode', frame(3, '0x'), 1002],
    ['a text frame that is not UTF-8', frame(1, Buffer.from([0x30, 0xff, 0xfe])), 1007],
    ['an unknown message type', frame(2, 'Zx'), 1007],
    ['an empty message', frame(2, ''), 1007],
  ];
  for (const [name, bytes, code] of cases) {
    const c = await session(server.port);
    await intro(c, name);
    c.socket.write(bytes);
    await until(`${name}: the session stayed open`, () => c.closed || closeCode(c) !== null);
    if (closeCode(c) !== code) fail(`${name}: close code ${closeCode(c)}, expected ${code}`);
    c.socket.destroy();
    await noneLeft(name);
  }

  // A reader who never reads: their program's output piles up only to a cap, and the others
  // are served as before.
  const rss = () => Number(readFileSync(`/proc/${server.child.pid}/status`, 'utf8')
    .match(/VmRSS:\s+(\d+)/)[1]);
  const before = rss();
  const stuck = await session(server.port);
  await intro(stuck, 'stuck');
  stuck.socket.pause();
  keys(stuck, '\r');
  // Each F1 and key back repaints the whole screen: megabytes of output asked for.
  for (let i = 0; i < 8; ++i) keys(stuck, '\x1bOPx'.repeat(250));
  await new Promise((r) => setTimeout(r, 3000));
  const other = await session(server.port);
  await intro(other, 'other');
  keys(other, '\r');
  await until('a second reader was slowed by the stuck one',
    () => output(other).includes('Menus;'));
  const growth = rss() - before;
  if (growth > 16 * 1024) fail(`the server grew by ${growth} kB for a reader who does not read`);
  stuck.socket.destroy();
  other.socket.destroy();
  await noneLeft('after the stuck reader left');

  // Past the limits: the fourth reader is told the magazine is full, so is the page; idle
  // connections beyond the waiting limit are closed at once; readers keep working meanwhile.
  const readers = [];
  for (let i = 0; i < 3; ++i) { readers.push(await session(server.port)); await intro(readers[i], 'reader ' + i); }
  const fourth = await session(server.port);
  await until('the fourth reader was not turned away', () => closeCode(fourth) !== null);
  if (closeCode(fourth) !== 4001) fail(`the fourth reader got close code ${closeCode(fourth)}`);
  const page = await get(server.port, '/');
  if (!page.startsWith('HTTP/1.1 503') || !page.includes('full, try later')) fail('full page: ' + page);
  const flood = [];
  for (let i = 0; i < 150; ++i) flood.push(await connect(server.port));
  await until('idle connections past the limit were kept open',
    () => flood.filter((c) => c.closed).length >= 150 - 64);
  keys(readers[0], '\r');
  await until('a reader stopped being served during the flood',
    () => output(readers[0]).includes('Menus;'));
  for (const c of [...flood, ...readers, fourth]) c.socket.destroy();
  await noneLeft('after the flood');
  const again = await session(server.port);
  await intro(again, 'again');
  if (again.closed) fail('no reader was let in after the flood');
  again.socket.destroy();
  await noneLeft('at the end');

  // A reader who presses no key is sent away after the idle time, their program with them.
  const quiet = await startServer(zinecast, [...extra, '--idle-minutes', '0.02', magazine]);
  const idle = await session(quiet.port);
  await intro(idle, 'idle');
  await until('an idle session stayed open', () => closeCode(idle) !== null);
  if (closeCode(idle) !== 4000) fail(`an idle session closed with ${closeCode(idle)}`);
  if (!output(idle).includes('no key was pressed')) fail('the idle reader was not told why');
  await until('an idle reader\'s processes stayed', () => quiet.descendants().length === 0);
  idle.socket.destroy();
  await quiet.stop();
  console.log('PASS');
} finally {
  const { code } = await server.stop();
  if (code !== 0) fail(`zinecast ended with ${code}:\n${server.log()}`);
}
