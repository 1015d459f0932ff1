// The web page in a real browser (headless chromium through puppeteer-core): the magazine's
// first screen appears, Enter shows the menu, Enter runs an article, a click runs another, the
// terminal stays 80x25 when the window is resized, and closing the page ends the reader's
// processes; leaving the magazine shows that the session ended, and "Start again" starts anew.
//   node browser_test.mjs <zinecast> <magazine folder> [extra zinecast arguments]
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer, until, fail } from './cast_server.mjs';

const [zinecast, magazine, ...extra] = process.argv.slice(2);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { }
  }
  fail('no chromium on PATH (set CHROMIUM to its path)');
}

const server = await startServer(zinecast, [...extra, magazine]);
const profile = mkdtempSync(join(tmpdir(), 'zinecast-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root only
const browser = await puppeteer.launch({ executablePath: findChromium(), args, headless: true });

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 700 });
  await page.goto(server.url);
  const screen = () => page.evaluate(() => {
    const b = window.zinecast.term.buffer.active;
    const lines = [];
    for (let i = 0; i < window.zinecast.term.rows; ++i) lines.push(b.getLine(i).translateToString());
    return lines.join('\n');
  });
  const showing = async (text) => {
    for (let i = 0; i < 200; ++i) {
      if ((await screen()).includes(text)) return;
      await new Promise((r) => setTimeout(r, 50));
    }
    fail(`the page never showed "${text}":\n${await screen()}`);
  };

  // Assistive technology reads the terminal's text.
  const accessible = await page.evaluate(() => window.zinecast.term.options.screenReaderMode &&
    document.querySelector('.xterm-accessibility') !== null);
  if (!accessible) fail('screen-reader mode is off');

  await showing('<hit any key>');
  await page.keyboard.press('Enter');
  await showing('PgUp/Dn=Menus; F1=Help;');
  await page.keyboard.press('Enter');
  await showing('A SHORT ARTICLE FOR THE TESTS');
  await showing('press Enter to go back to the menu');
  await page.keyboard.press('Enter');
  await showing('PgUp/Dn=Menus; F1=Help;');

  // The mouse: a click on a line of the page runs it.
  const cell = await page.evaluate((text) => {
    const t = window.zinecast.term;
    for (let row = 0; row < t.rows; ++row) {
      const column = t.buffer.active.getLine(row).translateToString().indexOf(text);
      if (column >= 0) {
        const box = document.querySelector('.xterm-screen').getBoundingClientRect();
        return { x: box.left + (column + 2) * box.width / t.cols,
                 y: box.top + (row + 0.5) * box.height / t.rows };
      }
    }
    return null;
  }, 'Sandbox probe');
  if (!cell) fail('the menu has no "Sandbox probe" line:\n' + await screen());
  await page.mouse.move(cell.x, cell.y);
  await new Promise((r) => setTimeout(r, 200));
  await page.mouse.click(cell.x, cell.y);
  await showing('probe done');
  await page.keyboard.press('Enter');
  await showing('PgUp/Dn=Menus; F1=Help;');

  // Narrower and wider windows: the terminal keeps 80x25, the font follows the window.
  const sizes = [];
  for (const [width, height] of [[500, 300], [1600, 1000]]) {
    await page.setViewport({ width, height });
    await new Promise((r) => setTimeout(r, 300));
    const s = await page.evaluate(() => ({ cols: window.zinecast.term.cols,
      rows: window.zinecast.term.rows, font: window.zinecast.term.options.fontSize }));
    if (s.cols !== 80 || s.rows !== 25) fail(`the terminal became ${s.cols}x${s.rows}`);
    sizes.push(s.font);
  }
  if (!(sizes[1] > sizes[0])) fail(`the font did not grow with the window: ${sizes}`);

  if (server.descendants().length === 0) fail('no reader process while the page is open');
  await page.close();
  await until('the reader\'s processes outlived the page: ' + server.descendants(),
    () => server.descendants().length === 0);

  // Leaving the magazine ends the session; the page says so and starts again on request.
  const second = await browser.newPage();
  await second.goto(server.url);
  const secondScreen = () => second.evaluate(() =>
    window.zinecast.term.buffer.active.getLine(21).translateToString());
  await until('the second page never showed the intro', async () =>
    (await secondScreen()).includes('<hit any key>'));
  for (const key of ['Enter', 'Escape', 'y', 'k']) {
    await second.keyboard.press(key);
    await new Promise((r) => setTimeout(r, 150));
  }
  await until('the page did not show that the session ended', () => second.evaluate(() =>
    !document.getElementById('ended').hidden &&
    document.getElementById('ended-text').textContent === 'The session has ended.'));
  await second.click('#again');
  await until('"Start again" did not start a new session', async () =>
    (await secondScreen()).includes('<hit any key>'));
  console.log('PASS');
} finally {
  await browser.close();
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
}
