// An independent WebSocket server (the ws package) behind node's own TLS, for the client's web
// route bridge: it sends a ping, a text frame and a message in two fragments, echoes every
// message it receives as binary, and reports what it saw. Arguments: key file, certificate file.
'use strict';
const fs = require('fs');
const https = require('https');
const { WebSocketServer } = require('ws');

const [keyFile, certFile] = process.argv.slice(2);
setTimeout(() => { console.log('time-out'); process.exit(1); }, 20000).unref();

const server = https.createServer({ key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) });
const wss = new WebSocketServer({ server, path: '/app' });
wss.on('connection', (ws, req) => {
  console.log('upgrade ' + req.headers['user-agent']);
  ws.on('pong', (data) => console.log('pong ' + data.toString()));
  ws.on('message', (data, isBinary) => {
    console.log('message ' + data.length + (isBinary ? ' binary' : ' text'));
    ws.send(data, { binary: true });
  });
  ws.on('close', (code) => {
    console.log('close ' + code);
    process.exit(0);
  });
  ws.ping(Buffer.from('hello-ping'));
  ws.send('text-frame');
  ws.send(Buffer.from('frag1'), { binary: true, fin: false });
  ws.send(Buffer.from('frag2'), { binary: true, fin: true });
});
server.listen(0, '127.0.0.1', () => console.log('port ' + server.address().port));
