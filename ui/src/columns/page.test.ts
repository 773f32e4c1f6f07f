// The column panel, its menu and the statistics dialog as the page wires them:
// the page-wide menu value is shared by the panel and the menu, and the
// document-wide click handling closes the menu.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import ViewerApp from '../ViewerApp.svelte';
import type { ColumnStatistics } from '../state/types';
import type { Invoke } from '../lib/bridge';

const COLUMNS = [
  { name: 'id', data_type: 'BIGINT', nullable: true },
  { name: 'user_id', data_type: 'BIGINT', nullable: true },
  { name: 'Id', data_type: 'VARCHAR', nullable: true },
  { name: 'city name', data_type: 'VARCHAR', nullable: true },
];

const STATS: ColumnStatistics = {
  column_name: 'user_id',
  data_type: 'BIGINT',
  total_count: 25000,
  null_count: 3,
  unique_count: null,
  min_value: '1',
  max_value: '99',
  mean: 2.5,
  median: 2,
  std_dev: null,
};

let statsReply: () => Promise<unknown>;
let invoke: ReturnType<typeof vi.fn<Invoke>>;
let target: HTMLElement;
let app: ReturnType<typeof mount>;

beforeEach(async () => {
  statsReply = () => Promise.resolve(STATS);
  let pending: string | null = '/data/sales.parquet';
  invoke = vi.fn<Invoke>(async (cmd) => {
    switch (cmd) {
      case 'get_pending_file': {
        const p = pending;
        pending = null;
        return p;
      }
      case 'get_parquet_info':
        return { columns: COLUMNS, total_rows: 1 };
      case 'get_parquet_preview':
        return { columns: COLUMNS.map((c) => c.name), rows: [['1', '2', 'a', 'b']], total_rows: 1 };
      case 'get_column_statistics':
        return statsReply();
      case 'plugin:fs|stat':
        return { size: 10 };
      default:
        return null;
    }
  });
  window.lumvale = { invoke };
  target = document.createElement('div');
  document.body.append(target);
  app = mount(ViewerApp, { target });
  flushSync();
  await vi.waitFor(() => {
    flushSync();
    expect(button('Columns')).toBeDefined();
  });
  button('Columns')!.click();
  flushSync();
});

afterEach(() => {
  unmount(app);
  target.remove();
  delete window.lumvale;
  vi.restoreAllMocks();
});

function button(text: string): HTMLButtonElement | undefined {
  return [...target.querySelectorAll('button')].find((b) => b.textContent!.trim().endsWith(text));
}
const listed = () => [...target.querySelectorAll('.column-item .column-name')].map((n) => n.textContent);
const footer = () => target.querySelector('.sidebar-footer')!.textContent;
const item = (name: string) =>
  [...target.querySelectorAll<HTMLElement>('.column-item')].find((i) => i.querySelector('.column-name')!.textContent === name)!;
const menu = () => target.querySelector<HTMLElement>('.context-menu');
const dialog = () => target.querySelector<HTMLElement>('.modal-overlay');

function search(text: string) {
  const field = target.querySelector<HTMLInputElement>('.column-search')!;
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}

function rightClick(el: HTMLElement, clientX: number, clientY: number) {
  const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX, clientY, button: 2 });
  el.dispatchEvent(event);
  flushSync();
  return event;
}

describe('column panel', () => {
  it('shows every column with its type and the footer count', () => {
    expect(target.querySelector('.sidebar-title')!.textContent).toBe('Toggle Columns');
    expect(listed()).toEqual(['id', 'user_id', 'Id', 'city name']);
    expect(item('Id').querySelector('.column-type')!.textContent).toBe('VARCHAR');
    expect(footer()).toBe('4 of 4 columns visible');
  });

  it('searches case-insensitively without trimming and clears with ✕', () => {
    search('ID');
    expect(listed()).toEqual(['id', 'user_id', 'Id']);
    search('city ');
    expect(listed()).toEqual(['city name']);
    target.querySelector<HTMLButtonElement>('.column-search-clear')!.click();
    flushSync();
    expect(listed()).toHaveLength(4);
    expect(target.querySelector('.column-search-clear')).toBeNull();
  });

  it('Clear All hides also the columns the search does not list; Select All brings all back', () => {
    search('city');
    button('Clear All')!.click();
    flushSync();
    expect(footer()).toBe('0 of 4 columns visible');
    search('');
    expect([...target.querySelectorAll<HTMLInputElement>('.column-item input')].map((c) => c.checked)).toEqual([
      false, false, false, false,
    ]);
    expect(target.querySelector('.data-card')).toBeNull();
    button('Select All')!.click();
    flushSync();
    expect(footer()).toBe('4 of 4 columns visible');
  });

  it('only the checkbox toggles a column', () => {
    item('Id').querySelector<HTMLElement>('.column-name')!.click();
    flushSync();
    expect(footer()).toBe('4 of 4 columns visible');
    const box = item('Id').querySelector<HTMLInputElement>('input')!;
    box.click();
    flushSync();
    expect(footer()).toBe('3 of 4 columns visible');
    expect(item('Id').classList.contains('selected')).toBe(false);
    expect(box.checked).toBe(false);
  });

  it('a right click on the checkbox opens the menu and leaves the column alone', () => {
    const box = item('Id').querySelector<HTMLInputElement>('input')!;
    expect(rightClick(box, 20, 20).defaultPrevented).toBe(true);
    const release = new MouseEvent('auxclick', { bubbles: true, cancelable: true, button: 2 });
    box.dispatchEvent(release);
    flushSync();
    expect(release.defaultPrevented).toBe(true);
    expect(menu()).not.toBeNull();
    expect(footer()).toBe('4 of 4 columns visible');
  });

  it('closes with its ✕', () => {
    target.querySelector<HTMLButtonElement>('.sidebar-close')!.click();
    flushSync();
    expect(target.querySelector('.sidebar')).toBeNull();
  });
});

describe('column menu', () => {
  it.each([
    ['well inside the window', 300, 200, 200],
    ['50 px above the bottom', 300, window.innerHeight - 50, window.innerHeight - 110],
  ])('opens at the pointer, %s', (_, x, y, expectedTop) => {
    const event = rightClick(item('user_id'), x, y);
    expect(event.defaultPrevented).toBe(true);
    expect(menu()!.style.top).toBe(`${expectedTop}px`);
    expect(menu()!.style.left).toBe(`${x}px`);
    expect([...menu()!.querySelectorAll('.context-menu-item')].map((e) => e.textContent!.replace(/\s+/g, ' ').trim())).toEqual([
      '📊 View Statistics',
      '📋 Copy Column Name',
    ]);
  });

  it('moves to another item on a second right-click; a left click elsewhere closes it', () => {
    rightClick(item('id'), 10, 10);
    rightClick(item('Id'), 20, 40);
    expect(menu()!.style.top).toBe('40px');
    target.querySelector<HTMLElement>('.sidebar-footer')!.click();
    flushSync();
    expect(menu()).toBeNull();
  });

  it('stays open after a click in the SQL text area', () => {
    rightClick(item('id'), 10, 10);
    target.querySelector<HTMLTextAreaElement>('.sql-input')!.click();
    flushSync();
    expect(menu()).not.toBeNull();
  });

  it('copies the column name and closes', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    rightClick(item('city name'), 10, 10);
    button('Copy Column Name')!.click();
    flushSync();
    expect(writeText).toHaveBeenCalledWith('city name');
    expect(menu()).toBeNull();
  });

  it('closes and logs when the clipboard write throws', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: () => {
          throw new Error('denied');
        },
      },
    });
    rightClick(item('id'), 10, 10);
    button('Copy Column Name')!.click();
    flushSync();
    expect(menu()).toBeNull();
    await vi.waitFor(() => expect(log).toHaveBeenCalled());
  });
});

describe('statistics dialog', () => {
  async function openStats(name: string) {
    rightClick(item(name), 10, 10);
    button('View Statistics')!.click();
    flushSync();
  }

  it('shows the title and the loader at once, then the record', async () => {
    let resolve: (v: unknown) => void = () => {};
    statsReply = () => new Promise((r) => (resolve = r));
    await openStats('user_id');
    expect(menu()).toBeNull();
    expect(invoke).toHaveBeenCalledWith('get_column_statistics', { filePath: '/data/sales.parquet', columnName: 'user_id' });
    expect(dialog()!.querySelector('h2')!.textContent).toBe('user_id');
    expect(dialog()!.querySelector('.loader-text')!.textContent).toBe('Calculating statistics...');
    expect(dialog()!.querySelector('.modal-header-meta')).toBeNull();

    resolve(STATS);
    await vi.waitFor(() => {
      flushSync();
      expect(dialog()!.querySelector('.stats-section')).not.toBeNull();
    });
    expect(dialog()!.querySelector('.modal-header-meta')!.textContent!.replace(/\s+/g, ' ').trim()).toBe('BIGINT Nullable');
    const sections = [...dialog()!.querySelectorAll('.stats-section')].map((s) => [
      s.querySelector('h3')!.textContent,
      [...s.querySelectorAll('.stat-item')].map(
        (c) => `${c.querySelector('.stat-label')!.textContent}=${c.querySelector('.stat-value')!.textContent}`,
      ),
    ]);
    expect(sections).toEqual([
      ['Count Statistics', [`Count=${(25000).toLocaleString()}`, 'Null Count=3', 'Unique Values=> 10,000']],
      ['Value Range', ['Min Value=1', 'Max Value=99']],
      ['Numeric Statistics', ['Mean=2.50', 'Median=2.00', 'Std Deviation=N/A']],
    ]);
  });

  it('shows no badge without NULLs', async () => {
    statsReply = () => Promise.resolve({ ...STATS, null_count: 0 });
    await openStats('id');
    await vi.waitFor(() => {
      flushSync();
      expect(dialog()!.querySelector('.modal-header-meta')!.textContent!.trim()).toBe('BIGINT');
    });
  });

  it('stays open on clicks inside the box and on Escape; closes on the dimmed area and on ✕', async () => {
    await openStats('id');
    await vi.waitFor(() => {
      flushSync();
      expect(dialog()!.querySelector('.stats-section')).not.toBeNull();
    });
    dialog()!.querySelector<HTMLElement>('.stat-item')!.click();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    flushSync();
    expect(dialog()).not.toBeNull();
    dialog()!.click();
    flushSync();
    expect(dialog()).toBeNull();

    await openStats('id');
    dialog()!.querySelector<HTMLButtonElement>('.modal-close')!.click();
    flushSync();
    expect(dialog()).toBeNull();
  });

  it('keeps a click inside the box from closing an open column menu', async () => {
    await openStats('id');
    rightClick(item('Id'), 10, 10);
    dialog()!.querySelector<HTMLElement>('.modal-body')!.click();
    flushSync();
    expect(menu()).not.toBeNull();
  });

  it('closes on a failed call and leaves the message to the banner', async () => {
    statsReply = () => Promise.reject('Column not found');
    await openStats('id');
    await vi.waitFor(() => {
      flushSync();
      expect(dialog()).toBeNull();
    });
    expect(target.querySelector('.error-message')!.textContent).toContain('Error loading statistics: Column not found');
  });
});
