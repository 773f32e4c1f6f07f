// The panel on files of many columns, where it draws only the items in view:
// every column must still be reachable by scrolling, in order, and each drawn
// item must act on its own column. The test DOM lays nothing out, so the panel
// works with its own item pitch (40 px) and view height (1000 px) here.
import { afterEach, describe, expect, it } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import ColumnPanel from './ColumnPanel.svelte';
import { DataViewerState } from '../state/DataViewerState.svelte';
import type { ColumnInfo } from '../state/types';

const wide = (n: number): ColumnInfo[] =>
  Array.from({ length: n }, (_, i) => ({ name: `c${i}`, data_type: i % 4 ? 'INTEGER' : 'VARCHAR', nullable: true }));

let target: HTMLElement;
let app: ReturnType<typeof mount> | undefined;

async function open(columns: ColumnInfo[], columnSearch = '') {
  const viewer = new DataViewerState(async (cmd) => {
    if (cmd === 'get_parquet_info') return { columns, total_rows: 1 };
    if (cmd === 'get_parquet_preview') return { columns: columns.map((c) => c.name), rows: [], total_rows: 1 };
    return null;
  });
  await viewer.selectFile('/data/wide.parquet');
  viewer.setShowColumnPanel(true);
  target = document.createElement('div');
  document.body.append(target);
  app = mount(ColumnPanel, { target, props: { viewer, columnSearch } });
  flushSync();
  return viewer;
}

afterEach(() => {
  if (app) unmount(app);
  app = undefined;
  target.remove();
});

const content = () => target.querySelector<HTMLElement>('.sidebar-content')!;
const list = () => target.querySelector<HTMLElement>('.column-list')!;
const listed = () => [...target.querySelectorAll('.column-item .column-name')].map((n) => n.textContent!);
const item = (name: string) =>
  [...target.querySelectorAll<HTMLElement>('.column-item')].find((i) => i.querySelector('.column-name')!.textContent === name);
const footer = () => target.querySelector('.sidebar-footer')!.textContent;

function scrollTo(top: number) {
  content().scrollTop = top;
  content().dispatchEvent(new Event('scroll'));
  flushSync();
}

function search(text: string) {
  const field = target.querySelector<HTMLInputElement>('.column-search')!;
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}

describe('a panel of 10,000 columns', () => {
  it('draws the items in view, and a padding that keeps the height of all of them', async () => {
    await open(wide(10_000));
    const names = listed();
    expect(names[0]).toBe('c0');
    expect(names.length).toBeGreaterThan(10);
    expect(names.length).toBeLessThan(200);
    expect(list().style.paddingTop).toBe('0px');
    expect(list().style.paddingBottom).toBe(`${(10_000 - names.length) * 40}px`);
    expect(footer()).toBe('10000 of 10000 columns visible');
  });

  it('reaches every column once, in order, scrolling a view at a time', async () => {
    await open(wide(10_000));
    const seen = new Set<string>(listed());
    for (let top = 1000; top <= 10_000 * 40; top += 1000) {
      scrollTo(top);
      for (const name of listed()) seen.add(name);
    }
    expect([...seen].sort((a, b) => Number(a.slice(1)) - Number(b.slice(1)))).toEqual(wide(10_000).map((c) => c.name));
    expect(listed().at(-1)).toBe('c9999');
    expect(list().style.paddingBottom).toBe('0px');
    // What the padding stands for plus what is drawn is the whole list.
    expect(parseFloat(list().style.paddingTop) / 40 + listed().length).toBe(10_000);
  });

  it('toggles the column of the item clicked, far down the list', async () => {
    const viewer = await open(wide(10_000));
    scrollTo(5000 * 40);
    const box = item('c5003')!.querySelector<HTMLInputElement>('input')!;
    box.click();
    flushSync();
    expect(viewer.visibleColumns['c5003']).toBe(false);
    expect(footer()).toBe('9999 of 10000 columns visible');
    expect(item('c5003')!.classList.contains('selected')).toBe(false);
    expect(item('c5002')!.classList.contains('selected')).toBe(true);
  });

  it('opens again at the top of the list after it was closed scrolled down', async () => {
    const viewer = await open(wide(10_000));
    scrollTo(6000 * 40);
    viewer.setShowColumnPanel(false);
    flushSync();
    viewer.setShowColumnPanel(true);
    flushSync();
    expect(content().scrollTop).toBe(0);
    expect(listed()[0]).toBe('c0');
  });

  it('keeps the element of an item that stays in view, so a focused box stays on its column', async () => {
    await open(wide(10_000));
    scrollTo(100 * 40);
    const before = item('c110')!;
    scrollTo(105 * 40);
    expect(item('c110')).toBe(before);
  });

  it.each([
    // [search, matches, drawn whole]
    ['c999', 11, true],
    ['C12', 111, true],
    ['9', 3439, false],
    ['', 10_000, false],
    ['nothing', 0, true],
  ])('search %j lists its %d matches from the top', async (text, matches, whole) => {
    await open(wide(10_000));
    scrollTo(4000 * 40);
    search(text);
    // Scrolled past a shortened list, the web view brings the view back within it.
    scrollTo(0);
    const names = listed();
    if (whole) expect(names).toHaveLength(matches);
    else expect(parseFloat(list().style.paddingBottom) / 40 + names.length).toBe(matches);
    for (const name of names) expect(name.toLowerCase()).toContain(text.toLowerCase());
  });

  it('lists both columns of a repeated name, and toggles that name', async () => {
    const columns = [...wide(500), { name: 'c0', data_type: 'DOUBLE', nullable: true }];
    const viewer = await open(columns, 'c0');
    expect(listed()).toEqual(['c0', 'c0']);
    expect([...target.querySelectorAll('.column-type')].map((t) => t.textContent)).toEqual(['VARCHAR', 'DOUBLE']);
    target.querySelector<HTMLInputElement>('.column-item input')!.click();
    flushSync();
    expect(viewer.visibleColumns['c0']).toBe(false);
    expect([...target.querySelectorAll<HTMLInputElement>('.column-item input')].map((b) => b.checked)).toEqual([false, false]);
  });
});

it('draws a short list whole, without padding', async () => {
  await open(wide(40));
  expect(listed()).toHaveLength(40);
  expect(list().getAttribute('style') ?? '').toBe('');
});
