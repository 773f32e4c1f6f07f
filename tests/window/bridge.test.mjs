// The page's calls through the real window: every command of the program from
// the page's own script world, the replies and error values as the page sees
// them, and what the shell refuses.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, makeFixture, sleep, waitFor } from './lib/harness.mjs';

describe('page calls', () => {
  let desk;
  let app;
  let file;

  before(async () => {
    desk = await Desktop.start();
    file = await makeFixture(
      join(desk.tmp, "it's small.parquet"),
      "SELECT * FROM (VALUES (1, 'a', 1.5), (2, NULL, 2.5), (3, 'c', NULL)) t(id, name, score)",
    );
    app = await desk.launch();
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('runs the seven commands without any permission entry', async () => {
    assert.deepEqual(await app.invoke('get_pending_file'), { ok: true, value: null, type: 'object' });
    assert.deepEqual((await app.invoke('get_current_file')).value, null);

    const info = await app.invoke('get_parquet_info', { filePath: file });
    assert.equal(info.ok, true, JSON.stringify(info));
    assert.deepEqual(info.value, {
      columns: [
        { name: 'id', data_type: 'INTEGER', nullable: true },
        { name: 'name', data_type: 'VARCHAR', nullable: true },
        { name: 'score', data_type: 'DECIMAL(2,1)', nullable: true },
      ],
      total_rows: 3,
    });
    assert.deepEqual(await app.invoke('get_current_file'), { ok: true, value: file, type: 'string' });

    const preview = await app.invoke('get_parquet_preview', { filePath: file, limit: 2, offset: 1 });
    assert.deepEqual(preview.value, {
      columns: ['id', 'name', 'score'],
      rows: [
        ['2', 'NULL', '2.5'],
        ['3', 'c', 'NULL'],
      ],
      total_rows: 3,
    });

    const query = await app.invoke('run_query', { filePath: file, sql: 'SELECT count(*) AS n FROM parquet_table' });
    assert.deepEqual(query.value, { columns: ['n'], rows: [['3']], row_count: 1 });

    const stats = await app.invoke('get_column_statistics', { filePath: file, columnName: 'id' });
    assert.equal(stats.ok, true, JSON.stringify(stats));
    // the key order as the page's JSON.parse sees it
    const keys = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.lumvale.invoke('get_column_statistics', { filePath: arguments[0], columnName: 'id' })
         .then((r) => done(Object.keys(r)), (e) => done(e));`,
      file,
    );
    assert.deepEqual(keys, [
      'column_name', 'data_type', 'total_count', 'null_count', 'unique_count',
      'min_value', 'max_value', 'mean', 'median', 'std_dev',
    ]);
    assert.equal(stats.value.column_name, 'id');
    assert.equal(stats.value.total_count, 3);
    assert.equal(stats.value.mean, 2);

    assert.deepEqual(await app.invoke('clear_cache'), { ok: true, value: null, type: 'object' });
    assert.equal((await app.invoke('get_current_file')).value, null);
  });

  it('carries text unchanged both ways, and big replies whole', async () => {
    const text = 'é日😀 "q" \\ \u0001 \u2028';
    const sql = `SELECT '${text.replaceAll("'", "''")}' AS s`;
    const echo = await app.invoke('run_query', { filePath: file, sql });
    assert.deepEqual(echo.value, { columns: ['s'], rows: [[text]], row_count: 1 });

    const rows = 200000;
    const big = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.lumvale.invoke('run_query', { filePath: arguments[0], sql: arguments[1] }).then(
         (r) => done({ count: r.row_count, n: r.rows.length, last: r.rows[r.rows.length - 1][0] }),
         (e) => done({ error: e }));`,
      file,
      `SELECT repeat('x', 100) || i AS s FROM range(${rows}) t(i) ORDER BY i`,
    );
    assert.deepEqual(big, { count: rows, n: rows, last: 'x'.repeat(100) + (rows - 1) });
  });

  it('rejects with the error value as a plain string', async () => {
    const before = app.stderr();
    const missing = join(desk.tmp, 'missing.parquet');
    const cases = [
      // a data command's failure: its user message, and one [ERROR] line
      [['get_parquet_info', { filePath: missing }],
        'The selected file could not be found. Please check if the file exists and try again.'],
      // the shell's own refusals write nothing
      [['Run_Query', {}], 'Command Run_Query not found'],
      [['run_query ', {}], 'Command run_query  not found'],
      [['get_parquet_preview', { filePath: file, limit: 1 }],
        'invalid args `offset` for command `get_parquet_preview`: command get_parquet_preview missing required key offset'],
      [['plugin:window|set_title', { title: 'x' }], 'plugin:window|set_title not allowed on window main'],
      [['plugin:window|close', {}], 'plugin:window|close not allowed on window main'],
      [['plugin:fs|write_file', { path: '/tmp/x' }], 'plugin:fs|write_file not allowed on window main'],
      [['plugin:opener|open_path', { path: '/etc' }], 'plugin:opener|open_path not allowed on window main'],
      // granted, but a service the shell does not offer
      [['plugin:event|listen', { event: 'x' }], 'Command plugin:event|listen not found'],
      [['plugin:opener|open_url', { url: 'file:///etc/passwd' }],
        'not allowed to open file:///etc/passwd: it matches none of the allowed link patterns'],
      // the services' arguments are read before anything opens or is looked at
      [['plugin:opener|open_url', { url: 7 }], 'invalid arguments: the url must be a string'],
      [['plugin:opener|open_url', {}], 'invalid arguments: the url must be a string'],
      [['plugin:fs|stat', { path: null }], 'invalid arguments: the path must be a string'],
      [['plugin:dialog|open', { multiple: 'yes' }], 'invalid arguments for the file dialog'],
      [['plugin:dialog|open', { filters: [{ name: 'Parquet', extensions: ['parquet', 1] }] }],
        'invalid arguments for the file dialog'],
      [['plugin:dialog|open', { filters: [{ extensions: ['parquet'] }] }], 'invalid arguments for the file dialog'],
    ];
    for (const [[cmd, args], expected] of cases) {
      assert.deepEqual(await app.invoke(cmd, args), { ok: false, value: expected, type: 'string', isError: false }, cmd);
    }
    const lines = app.stderr().slice(before.length).split('\n').filter(Boolean);
    assert.deepEqual(lines, [`[ERROR] File not found: ${missing}`]);
  });

  it('settles overlapping calls each with its own reply', async () => {
    const replies = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const settle = (p) => p.then((v) => ['ok', v], (e) => ['err', e]);
       Promise.all([
         settle(window.lumvale.invoke('run_query', { filePath: arguments[0], sql: 'SELECT 1 AS a' })),
         settle(window.lumvale.invoke('no_such_command')),
         settle(window.lumvale.invoke('run_query', { filePath: arguments[0], sql: 'SELECT 2 AS b' })),
         settle(window.lumvale.invoke('get_pending_file', {})),
       ]).then(done);`,
      file,
    );
    assert.deepEqual(replies, [
      ['ok', { columns: ['a'], rows: [['1']], row_count: 1 }],
      ['err', 'Command no_such_command not found'],
      ['ok', { columns: ['b'], rows: [['2']], row_count: 1 }],
      ['ok', null],
    ]);
  });

  it('stays sound over many replies in a row', async () => {
    // Reply values once corrupted the web view's heap: the program died after a
    // few hundred page loads. A thousand in a row must each come back whole.
    await app.setTimeouts({ script: 110000 });
    const result = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       (async () => {
         let bad = 0;
         for (let i = 0; i < 1000; i++) {
           const r = await window.lumvale.invoke('get_parquet_preview', { filePath: arguments[0], limit: 100, offset: i % 3 });
           if (r.rows.length !== 3 - (i % 3) || r.total_rows !== 3) bad++;
         }
         return bad;
       })().then(done, (e) => done('failed: ' + e));`,
      file,
    );
    assert.equal(result, 0);
    await app.setTimeouts({ script: 30000 });
  });

  it('refuses a call nested too deep for the shell and keeps answering', async () => {
    // Deep enough arguments once overflowed the stack while the shell read the
    // call. 40,000 levels is near the deepest the page's JSON.stringify goes;
    // deeper texts are the business of the unit and fuzz tests.
    const replies = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const nest = (n) => { let v = 0; for (let i = 0; i < n; i++) v = [v]; return v; };
       const settle = (p) => p.then((v) => ['ok', v], (e) => ['err', e]);
       (async () => {
         const out = [];
         for (const n of [40000, 256, 255]) out.push(await settle(window.lumvale.invoke('get_current_file', nest(n))));
         out.push(await settle(window.lumvale.invoke('run_query', { filePath: arguments[0], sql: 'SELECT 1 AS a' })));
         return out;
       })().then(done, (e) => done(String(e)));`,
      file,
    );
    const tooDeep = ['err', 'a call must not nest arrays and objects more than 256 deep'];
    assert.deepEqual(replies, [tooDeep, tooDeep, ['ok', file], ['ok', { columns: ['a'], rows: [['1']], row_count: 1 }]]);
  });

  it('refuses a value the page cannot send as JSON', async () => {
    const r = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.lumvale.invoke('run_query', { n: 1n }).then(() => done('resolved'), (e) => done(typeof e));`,
    );
    assert.equal(r, 'string');
  });

  it('gives the bridge only to our own top frame', async () => {
    const page = await app.execute(
      `return { invoke: typeof window.lumvale?.invoke, handlers: typeof window.webkit,
                writable: (() => { try { window.lumvale = null; } catch (e) {} return typeof window.lumvale; })() }`,
    );
    // the native handler lives in an isolated world, out of the page's reach
    assert.deepEqual(page, { invoke: 'function', handlers: 'undefined', writable: 'object' });

    // a frame of our own origin: no bridge of its own
    await app.execute(
      `const f = document.createElement('iframe'); f.id = 'own'; f.src = '/favicon.svg';
       document.body.appendChild(f);`,
    );
    await waitFor('the frame', () => app.execute(`return document.getElementById('own').contentDocument?.readyState === 'complete'`));
    await app.switchToFrame(await app.find('#own'));
    assert.deepEqual(await app.execute('return [location.href, typeof window.lumvale, typeof window.webkit]'), [
      'lumvale://localhost/favicon.svg', 'undefined', 'undefined',
    ]);
    await app.switchToFrame(null);

    // foreign frames, and documents written in place, are never loaded: nothing
    // runs beside the page but what it loads from its own origin
    await app.execute(
      `window.heard = []; addEventListener('message', (e) => window.heard.push(String(e.data)));
       for (const [id, src] of [['web', 'https://example.invalid/'], ['data', 'data:text/html,<p>x</p>']]) {
         const f = document.createElement('iframe'); f.id = id; f.src = src; document.body.appendChild(f);
       }
       const s = document.createElement('iframe'); s.id = 'srcdoc'; s.sandbox = 'allow-scripts';
       s.srcdoc = '<script>parent.postMessage("ran", "*")</script><p>x</p>';
       document.body.appendChild(s);`,
    );
    await sleep(1000);
    const frames = await app.execute(
      `return ['web', 'data'].map((id) => {
         const w = document.getElementById(id).contentWindow;
         return w.location.href + ' ' + w.document.body.innerHTML;
       }).concat(window.heard)`,
    );
    assert.deepEqual(frames, ['about:blank ', 'about:blank ']);

    // neither is a foreign page in the window or a new window
    const opened = await app.execute(`return window.open('https://example.invalid/') === null`);
    assert.equal(opened, true);
    await app.execute(`setTimeout(() => { location.href = 'https://example.invalid/'; }, 0); return 0`);
    await sleep(1000);
    assert.equal(await app.url(), 'lumvale://localhost/index.html');
    assert.equal(await app.execute('return typeof window.lumvale.invoke'), 'function');
    assert.equal((await desk.windows()).length, 1);
  });

  it('answers the page files with their types and no policy header', async () => {
    const files = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const paths = ['/', '/index.html/', '/favicon.svg', '/favicon', '/no/such/thing',
                      document.querySelector('script[type=module]').getAttribute('src'),
                      document.querySelector('link[rel=stylesheet]').getAttribute('href')];
       Promise.all(paths.map(async (p) => {
         const r = await fetch(p);
         const body = await r.text();
         return [p, r.status, r.headers.get('content-type'), r.headers.get('content-security-policy'),
                 body.startsWith('<!doctype html>')];
       })).then(done, (e) => done(String(e)));`,
    );
    assert.ok(Array.isArray(files), String(files));
    const [, , , , , js, css] = files;
    assert.deepEqual(files.slice(0, 5), [
      ['/', 200, 'text/html', null, true],
      ['/index.html/', 200, 'text/html', null, true],
      ['/favicon.svg', 200, 'image/svg+xml', null, false],
      ['/favicon', 200, 'text/html', null, true],
      ['/no/such/thing', 200, 'text/html', null, true],
    ]);
    assert.match(js[0], /^\/assets\/index-[\w-]{8}\.js$/);
    assert.deepEqual(js.slice(1), [200, 'text/javascript', null, false]);
    assert.match(css[0], /^\/assets\/index-[\w-]{8}\.css$/);
    assert.deepEqual(css.slice(1), [200, 'text/css', null, false]);
    assert.ok(statSync(file).size > 0);
  });
});
