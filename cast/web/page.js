// The reader's page: one terminal of 80x25 joined to the server by a WebSocket. The terminal
// never changes its size (the program draws an 80x25 screen); the font is scaled so that it
// fills the window instead. Keys and mouse reports go to the server as input messages ('0' and
// the bytes); the server's binary messages are the program's output; the close frame says why
// the session ended.
'use strict';

const columns = 80, rows = 25;
const mostPerMessage = 1024;  // characters per input message, well below the server's cap

// The PC's sixteen colours, in the terminal's order.
const theme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

const term = new Terminal({
  cols: columns, rows: rows, scrollback: 0, screenReaderMode: true, theme: theme,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace', fontSize: 16,
  drawBoldTextInBrightColors: false, allowTransparency: false,
});
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
const holder = document.getElementById('terminal');
term.open(holder);

// The largest font at which 80x25 still fits the window.
function scale() {
  let low = 4, high = 64;
  while (low < high) {
    const size = Math.ceil((low + high) / 2);
    term.options.fontSize = size;
    const fits = fit.proposeDimensions();
    if (fits && fits.cols >= columns && fits.rows >= rows) low = size; else high = size - 1;
  }
  term.options.fontSize = low;
  if (term.cols !== columns || term.rows !== rows) term.resize(columns, rows);
}
window.addEventListener('resize', scale);
scale();

const ended = document.getElementById('ended');
const endedText = document.getElementById('ended-text');
const why = {
  1000: 'The session has ended.',
  1001: 'The magazine has closed.',
  1009: 'The session was closed: a message was too large.',
  4000: 'The session has ended: no key was pressed for a long time.',
  4001: 'The magazine is full, try later.',
  4003: 'The magazine could not be opened.',
};

let socket = null;
const state = { open: false, ended: false, closeCode: 0 };

function send(bytes) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
}
const encoder = new TextEncoder();
function sendText(text) {
  for (let i = 0; i < text.length; i += mostPerMessage) {
    const piece = encoder.encode(text.slice(i, i + mostPerMessage));
    const message = new Uint8Array(piece.length + 1);
    message[0] = 0x30;
    message.set(piece, 1);
    send(message);
  }
}
term.onData(sendText);
// Mouse reports in the old encoding are bytes, not text.
term.onBinary((data) => {
  const message = new Uint8Array(data.length + 1);
  message[0] = 0x30;
  for (let i = 0; i < data.length; ++i) message[i + 1] = data.charCodeAt(i) & 0xff;
  send(message);
});

function connect() {
  ended.hidden = true;
  state.ended = false;
  term.reset();
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  socket = new WebSocket(scheme + '//' + location.host + '/session');
  socket.binaryType = 'arraybuffer';
  socket.onopen = () => { state.open = true; term.focus(); };
  socket.onmessage = (e) => {
    if (e.data instanceof ArrayBuffer) term.write(new Uint8Array(e.data));
  };
  socket.onclose = (e) => {
    state.open = false;
    state.ended = true;
    state.closeCode = e.code;
    endedText.textContent = why[e.code] || 'The connection to the magazine was lost.';
    ended.hidden = false;
    document.getElementById('again').focus();
  };
}
document.getElementById('again').addEventListener('click', connect);

// For the browser tests: the terminal and the session's state.
window.zinecast = { term: term, state: state };
connect();
