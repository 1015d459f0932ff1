// Shared by the zinecast tests (node): start a server on 127.0.0.1 with a free port, read the
// address it prints, list the processes it has started, and stop it.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

export function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

export async function until(what, test, tries = 200, pause = 50) {
  for (let i = 0; i < tries; ++i) {
    const result = await test();
    if (result) return result;
    await new Promise((r) => setTimeout(r, pause));
  }
  fail(typeof what === 'function' ? what() : what);
}

// Starts zinecast with these arguments; resolves once it prints where it serves.
export async function startServer(zinecast, args, env = process.env) {
  const child = spawn(zinecast, ['--http', '127.0.0.1:0', ...args], {
    stdio: ['ignore', 'pipe', 'pipe'], env,
  });
  let out = '', err = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  const port = await until('zinecast never said where it serves:\n' + err, () => {
    const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
    return m ? Number(m[1]) : (child.exitCode !== null ? fail('zinecast ended: ' + err) : null);
  });
  return {
    child, port, exited, url: `http://127.0.0.1:${port}/`,
    log: () => err,
    descendants: () => descendants(child.pid),
    stop: async () => { child.kill('SIGTERM'); return exited; },
  };
}

// Every process below pid, from /proc.
export function descendants(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch { /* gone meanwhile */ }
  }
  const found = [];
  let frontier = [pid];
  while (frontier.length) {
    const next = [];
    for (const [child, parent] of parents) if (frontier.includes(parent)) next.push(child);
    found.push(...next);
    frontier = next;
  }
  return found;
}
