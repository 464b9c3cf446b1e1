// The web route seen by an independent WebSocket client (the ws package): the upgrade, a
// ping frame, then node's own TLS 1.3 session inside the frames, through which one packet is
// sent and its answer compared. Arguments: port, packet to send and answer expected (hex).
'use strict';
const tls = require('tls');
const WebSocket = require('ws');

const [port, sendHex, wantHex] = process.argv.slice(2);
let done = false;
const fail = (why) => {
  console.log('failed: ' + why);
  process.exit(1);
};
setTimeout(() => fail('time-out'), 15000).unref();

const ws = new WebSocket(`wss://127.0.0.1:${port}/app`, { rejectUnauthorized: false });
ws.on('error', (e) => fail(e.message));
ws.on('unexpected-response', (req, res) => fail('status ' + res.statusCode));
ws.on('open', () => ws.ping(Buffer.from('interop')));
ws.on('close', (code) => {
  if (!done) fail('closed early, code ' + code);
  console.log('closed ' + code);
  process.exit(0);
});
ws.once('pong', (data) => {
  console.log('pong frame: ' + data.toString());
  const inner = tls.connect({
    socket: WebSocket.createWebSocketStream(ws),
    servername: 'parlenza-app',
    minVersion: 'TLSv1.3',
    rejectUnauthorized: false,
  });
  inner.on('error', (e) => { if (!done) fail('inner TLS: ' + e.message); });
  inner.on('secureConnect', () => inner.write(Buffer.from(sendHex, 'hex')));
  const want = Buffer.from(wantHex, 'hex');
  let got = Buffer.alloc(0);
  inner.on('data', (d) => {
    got = Buffer.concat([got, d]);
    if (got.length < want.length) return;
    if (!got.equals(want)) fail('unexpected answer ' + got.toString('hex'));
    console.log('pong packet');
    done = true;
    ws.close(1000);
  });
});
