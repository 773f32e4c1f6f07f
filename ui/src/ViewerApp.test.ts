import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import ViewerApp from './ViewerApp.svelte';

type Handler = (args: Record<string, unknown>) => unknown;

const COLS = ['id', 'name', 'city'];
const INFO = {
  columns: COLS.map((name) => ({ name, data_type: 'VARCHAR', nullable: true })),
  total_rows: 12345,
};
const PREVIEW = { columns: COLS, rows: [['1', 'a', 'b']], total_rows: 12345 };

let app: Record<string, unknown> | null = null;
let target: HTMLElement;
let calls: { cmd: string; args: Record<string, unknown> }[];
let handlers: Record<string, Handler>;
let pending: string | null;

function desktopDark(dark: boolean) {
  window.matchMedia = ((q: string) =>
    ({
      matches: dark && q === '(prefers-color-scheme: dark)',
      addEventListener() {},
      removeEventListener() {},
    }) as unknown as MediaQueryList) as typeof window.matchMedia;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  desktopDark(false);
  calls = [];
  pending = null;
  handlers = {
    get_pending_file: () => {
      const p = pending;
      pending = null;
      return p;
    },
    get_parquet_info: () => INFO,
    get_parquet_preview: () => PREVIEW,
    'plugin:dialog|open': () => '/data/picked.parquet',
    'plugin:fs|stat': (a) => {
      if (a.path === '/data/picked.parquet') return { size: 1536 };
      throw 'forbidden path';
    },
    'plugin:window|maximize': () => null,
  };
  window.lumvale = {
    invoke: async (cmd, args = {}) => {
      calls.push({ cmd, args });
      const h = handlers[cmd];
      if (!h) throw `unknown command ${cmd}`;
      return h(args);
    },
  };
  target = document.createElement('div');
  document.body.append(target);
});

afterEach(() => {
  if (app) unmount(app);
  app = null;
  target.remove();
  delete window.lumvale;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start() {
  app = mount(ViewerApp, { target }) as Record<string, unknown>;
  flushSync();
  await vi.advanceTimersByTimeAsync(0);
}

const count = (cmd: string) => calls.filter((c) => c.cmd === cmd).length;
const $ = (sel: string) => target.querySelector(sel) as HTMLElement | null;
const text = (sel: string) => $(sel)?.textContent?.replace(/\s+/g, ' ').trim() ?? null;

async function pickFile() {
  ($('.file-card button') as HTMLButtonElement).click();
  await vi.advanceTimersByTimeAsync(0);
}

describe('the page at start', () => {
  it('shows the empty file card centred and opens nothing when no file is pending', async () => {
    await start();
    expect($('.content-area')!.classList.contains('content-centered')).toBe(true);
    expect(text('.file-card-empty .file-name')).toBe('No file selected');
    expect(text('.file-subtitle')).toBe('Select a Parquet file to begin');
    expect($('.header-right .btn-secondary')).toBeNull();
    expect($('.error-message')).toBeNull();
    await vi.advanceTimersByTimeAsync(5000);
    expect(count('get_pending_file')).toBe(11);
    expect(count('get_parquet_info')).toBe(0);
  });

  it('opens the file given on the command line, without a size', async () => {
    pending = '/data/cli.parquet';
    await start();
    await vi.advanceTimersByTimeAsync(3000);
    expect(count('get_pending_file')).toBe(11);
    expect(count('plugin:window|maximize')).toBe(1);
    expect(text('.file-name')).toBe('cli.parquet');
    expect([...$('.file-meta')!.children].map((c) => c.textContent)).toEqual([
      `${(12345).toLocaleString()} rows`,
      '•',
      '3 columns',
    ]);
    expect($('.content-area')!.classList.contains('content-centered')).toBe(false);
  });
});

describe('choosing a file', () => {
  it('shows its size, and the same path again reloads without a new lookup or maximize', async () => {
    await start();
    await pickFile();
    expect(text('.file-meta')).toBe(`1.5 KB • ${(12345).toLocaleString()} rows • 3 columns`);
    await pickFile();
    expect(count('get_parquet_preview')).toBe(2);
    expect(count('plugin:fs|stat')).toBe(1);
    expect(count('plugin:window|maximize')).toBe(1);
  });

  it('disables the button while loading and shows a failed load in the banner', async () => {
    let fail: (e: string) => void = () => {};
    handlers.get_parquet_info = () => new Promise((_, reject) => (fail = reject));
    await start();
    await pickFile();
    const button = $('.file-card button') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.textContent).toContain('Loading...');
    expect(text('.file-meta')).toBe('1.5 KB • 0 rows • columns');
    fail('File is not a valid Parquet file.');
    await vi.advanceTimersByTimeAsync(0);
    expect(text('.error-message')).toBe('⚠️ Error reading file: File is not a valid Parquet file.');
    expect(button.disabled).toBe(false);
  });

  it('offers the columns toggle once the schema is there', async () => {
    await start();
    await pickFile();
    const toggle = $('.header-right .btn-secondary')!;
    expect(text('.header-right .btn-secondary')).toBe('⊞ Columns');
    expect(toggle.classList.contains('active')).toBe(false);
    toggle.click();
    flushSync();
    expect(toggle.classList.contains('active')).toBe(true);
  });
});

describe('theme switch', () => {
  it.each([
    [null, false, 'system', 'light'],
    [null, true, 'system', 'dark'],
    ['Dark', true, 'system', 'dark'],
    ['light', true, 'light', 'light'],
    ['dark', false, 'dark', 'dark'],
  ])('stored %j on a dark=%s desktop starts as %s, applied %s', async (stored, dark, choice, applied) => {
    if (stored !== null) localStorage.setItem('lumvale-theme', stored);
    desktopDark(dark);
    await start();
    expect(localStorage.getItem('lumvale-theme')).toBe(choice);
    expect(document.documentElement.getAttribute('data-theme')).toBe(applied);
  });

  it('cycles on click and always shows the current choice', async () => {
    localStorage.setItem('lumvale-theme', 'light');
    await start();
    const button = $('.header-right .btn-icon')!;
    const seen: [string | null, string | null][] = [];
    for (let i = 0; i < 4; i++) {
      seen.push([button.textContent!.trim(), button.getAttribute('title')]);
      button.click();
      flushSync();
    }
    expect(seen).toEqual([
      ['☀️', 'Theme: Light (click to change)'],
      ['🌙', 'Theme: Dark (click to change)'],
      ['💻', 'Theme: System (click to change)'],
      ['☀️', 'Theme: Light (click to change)'],
    ]);
    expect(localStorage.getItem('lumvale-theme')).toBe('dark');
  });
});

describe("the web view's own context menu", () => {
  it.each([
    ['the file card', () => $('.file-card')!, true],
    ['a text field', () => document.body.appendChild(document.createElement('textarea')), true],
    ['a table header cell', () => document.body.appendChild(Object.assign(document.createElement('th'), { className: 'sortable-header' })), false],
    ['inside a panel column', () => {
      const item = document.body.appendChild(Object.assign(document.createElement('div'), { className: 'column-item' }));
      return item.appendChild(document.createElement('span'));
    }, false],
  ])('on %s is suppressed=%s by the page-wide listener', async (_where, element, suppressed) => {
    await start();
    const el = element();
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    el.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
    if (!target.contains(el)) el.remove();
  });
});
