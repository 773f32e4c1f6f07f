// Links handed to the system: the opener's scope and the click rule, with a
// handler of our own registered for the link schemes.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, sleep, waitFor } from './lib/harness.mjs';

const CTRL = '\uE009';
const SHIFT = '\uE008';

describe('the link opener', () => {
  let desk;
  let app;
  let record;

  const opened = () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []);

  before(async () => {
    desk = await Desktop.start();
    record = join(desk.tmp, 'opened.txt');
    const handler = join(desk.tmp, 'record-link');
    writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
    chmodSync(handler, 0o755);
    const schemes = ['mailto', 'tel', 'http', 'https', 'file'];
    mkdirSync(join(desk.env.XDG_DATA_HOME, 'applications'));
    writeFileSync(join(desk.env.XDG_DATA_HOME, 'applications', 'lumvale-test-links.desktop'),
      '[Desktop Entry]\nType=Application\nName=Link recorder\nNoDisplay=true\n' +
        `Exec=${handler} %u\nMimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}\n`);
    writeFileSync(join(desk.env.XDG_CONFIG_HOME, 'mimeapps.list'),
      `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=lumvale-test-links.desktop`).join('\n')}\n`);
    app = await desk.launch();
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('opens only the four link patterns', async () => {
    assert.deepEqual(await app.invoke('plugin:opener|open_url', { url: 'mailto:someone@example.org' }),
      { ok: true, value: null, type: 'object' });
    await waitFor('the handler', () => opened().length === 1);
    for (const url of ['file:///etc/passwd', '/etc/passwd', 'lumvale://localhost/']) {
      const r = await app.invoke('plugin:opener|open_url', { url });
      assert.equal(r.ok, false, url);
      assert.equal(r.value, `not allowed to open ${url}: it matches none of the allowed link patterns`);
    }
    assert.deepEqual(opened(), ['mailto:someone@example.org']);
  });

  it('hands a clicked link to the system only by the click rule', async () => {
    await app.execute(
      `for (const [id, href, target] of [
         ['blank', 'https://example.org/blank', '_blank'], ['plain', 'https://example.org/plain', ''],
         ['ctrl', 'tel:+123', ''], ['shift', 'http://example.org/shift', ''],
         ['local', 'file:///etc/passwd', '_blank']]) {
         const a = document.createElement('a');
         Object.assign(a, { id, href, target, textContent: id });
         a.style.cssText = 'display:block;position:relative;z-index:5000;padding:4px';
         document.body.prepend(a);
       }`,
    );
    await app.click(await app.find('#blank'));
    await app.click(await app.find('#plain'));
    await app.clickWith(await app.find('#ctrl'), [CTRL]);
    await app.clickWith(await app.find('#shift'), [SHIFT]);
    await app.click(await app.find('#local'));
    await waitFor('the handler', () => opened().length >= 4);
    await sleep(500);
    assert.deepEqual(opened().slice(1).sort(),
      ['http://example.org/shift', 'https://example.org/blank', 'tel:+123']);
    // the plain click navigated nowhere: the page is still ours
    assert.equal(await app.url(), 'lumvale://localhost/index.html');
    assert.equal((await desk.windows()).length, 1);
  });
});
