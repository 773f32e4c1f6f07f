// A real start with a file on the command line, the native file dialog driven
// as a person would, and the file metadata call's scope.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, makeFixture, program, waitFor } from './lib/harness.mjs';

// Starts the dialog call in the page and leaves it pending; `result()` waits for it.
async function openDialog(app, args) {
  await app.execute(
    `window.dialogResult = undefined;
     window.lumvale.invoke('plugin:dialog|open', arguments[0]).then(
       (v) => { window.dialogResult = { ok: true, v }; },
       (v) => { window.dialogResult = { ok: false, v }; });`,
    args,
  );
  return () => waitFor('the dialog answer', () => app.execute('return window.dialogResult'), { ms: 15000 });
}

const parquetDialog = { multiple: false, directory: false, filters: [{ name: 'Parquet', extensions: ['parquet'] }] };

describe('files from the command line and the dialog', () => {
  let desk;
  let app;
  let fromArgs;
  let picked;
  let other;

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
    fromArgs = await makeFixture(join(desk.tmp, 'from args.parquet'), 'SELECT range AS n FROM range(10)');
    picked = await makeFixture(join(desk.tmp, 'picked.parquet'), "SELECT range AS n, 'x' AS s FROM range(500)");
    other = await makeFixture(join(desk.tmp, 'other.parquet'), 'SELECT 1 AS one');
    app = await desk.launch({ args: [fromArgs] });
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('prints the start-up lines and hands the file to the page once', async () => {
    assert.equal(
      app.stdout(),
      `Command line args: [${JSON.stringify(program)}, ${JSON.stringify(fromArgs)}]\n` +
        `Found parquet file in args: ${fromArgs}\n`,
    );
    // the page asks at start, takes the path and loads it
    await waitFor('the page to load the file', async () => (await app.invoke('get_current_file')).value === fromArgs);
    assert.deepEqual(await app.invoke('get_pending_file'), { ok: true, value: null, type: 'object' });
  });

  it('refuses the metadata of the command-line file', async () => {
    const r = await app.invoke('plugin:fs|stat', { path: fromArgs });
    assert.deepEqual(r, {
      ok: false, type: 'string', isError: false,
      value: `forbidden path: ${fromArgs} was not picked in the file dialog`,
    });
  });

  it('answers null when the dialog is cancelled', async () => {
    const result = await openDialog(app, parquetDialog);
    await desk.cancelDialog();
    assert.deepEqual(await result(), { ok: true, v: null });
  });

  it('sizes a picked file, and only that one', async () => {
    const result = await openDialog(app, parquetDialog);
    await desk.pickFile(picked);
    assert.deepEqual(await result(), { ok: true, v: picked });

    const meta = await app.invoke('plugin:fs|stat', { path: picked });
    assert.equal(meta.ok, true, JSON.stringify(meta));
    assert.equal(meta.value.size, statSync(picked).size);
    assert.equal(meta.value.isFile, true);

    for (const path of [other, fromArgs, `${desk.tmp}/./picked.parquet`]) {
      const refused = await app.invoke('plugin:fs|stat', { path });
      assert.equal(refused.ok, false, path);
      assert.equal(refused.type, 'string');
    }
  });

  it("opens a file from the page's own button through the dialog", async () => {
    const button = await waitFor('the file button', async () => {
      const ids = await app.findAll('button');
      for (const id of ids) if ((await app.text(id)).includes('Select Parquet File')) return id;
      return null;
    });
    await app.click(button);
    await desk.pickFile(other);
    await waitFor('the page to load the picked file', async () => (await app.invoke('get_current_file')).value === other);
    const meta = await app.invoke('plugin:fs|stat', { path: other });
    assert.equal(meta.value?.size, statSync(other).size);
  });
});
