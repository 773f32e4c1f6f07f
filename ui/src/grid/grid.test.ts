import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DataViewerState } from '../state/DataViewerState.svelte';
import GridHarness from './testing/GridHarness.svelte';

// A small file: a NULL, an empty cell, a unit suffix and a hex text, so the
// filter rules and the sort rules visibly differ.
const COLUMNS = ['city', 'weight'];
const ROWS = [
  ['Oslo', '12 kg'],
  ['NULL', '9'],
  ['', '0x1F'],
  ['Bergen', '100'],
];

function backend(rows = ROWS, totalRows = rows.length) {
  return vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    switch (cmd) {
      case 'get_parquet_info':
        return { columns: COLUMNS.map((name) => ({ name, data_type: 'VARCHAR', nullable: true })), total_rows: totalRows };
      case 'get_parquet_preview': {
        const offset = args.offset as number;
        return { columns: COLUMNS, rows: rows.slice(offset, offset + (args.limit as number)), total_rows: totalRows };
      }
      case 'run_query':
        return { columns: COLUMNS, rows, row_count: rows.length };
      default:
        throw `unexpected ${cmd}`;
    }
  });
}

let target: HTMLElement;
let app: ReturnType<typeof mount> | null = null;

beforeEach(() => {
  target = document.createElement('div');
  document.body.appendChild(target);
});

const setViewport = (width: number, height: number) =>
  (window as unknown as { happyDOM: { setViewport(v: object): void } }).happyDOM.setViewport({ width, height });

afterEach(() => {
  setViewport(1024, 768);
  if (app) unmount(app);
  app = null;
  target.remove();
});

async function open(rows = ROWS, totalRows = rows.length) {
  const invoke = backend(rows, totalRows);
  const viewer = new DataViewerState(invoke);
  app = mount(GridHarness, { target, props: { viewer } });
  await viewer.selectFile('/data/f.parquet');
  flushSync();
  return { viewer, invoke };
}

const $ = <E extends Element = HTMLElement>(sel: string) => target.querySelector<E>(sel);
const $$ = (sel: string) => Array.from(target.querySelectorAll<HTMLElement>(sel));
const text = (el: Element | null) => (el?.textContent ?? '').replace(/\s+/g, ' ').trim();
const column = (i: number) => $$('tbody tr.data-row').map((tr) => text(tr.children[i]));
const header = (name: string) => $$('th.sortable-header').find((th) => th.textContent!.includes(name))!;

function click(el: Element | undefined | null) {
  (el as HTMLElement).click();
  flushSync();
}

function rightClick(el: Element, x = 100, y = 100) {
  const ev = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: x, clientY: y });
  el.dispatchEvent(ev);
  flushSync();
  return ev;
}

const menuItem = (label: string) => $$('.header-context-menu button').find((b) => text(b).endsWith(label));

function type(input: HTMLInputElement, value: string) {
  input.value = value;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}

function key(input: HTMLElement, k: string) {
  input.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));
  flushSync();
}

describe('data card', () => {
  it('shows the page, its counts and no filters bar at first', async () => {
    await open();
    expect(text($('.data-header-left'))).toBe('Showing 1-4 of 4 rows•2 columns');
    expect(column(0)).toEqual(['Oslo', 'NULL', '', 'Bergen']);
    expect($('.filters-bar')).toBeNull();
    expect(header('city').title).toBe('Click to sort, right-click to filter: city');
  });

  it('sorts by header clicks and marks the column', async () => {
    await open();
    // "12 kg" is no whole number: it compares as a text, so its place among
    // the numbers is open; the numbers themselves keep their order.
    const numbers = () => column(1).filter((c) => c !== '12 kg');
    click(header('weight'));
    expect(numbers()).toEqual(['9', '0x1F', '100']);
    expect(text(header('weight').querySelector('.sort-indicator'))).toBe('▲');
    click(header('weight'));
    expect(numbers()).toEqual(['100', '0x1F', '9']);
    expect(text(header('weight').querySelector('.sort-indicator'))).toBe('▼');
    click(header('city'));
    expect(column(0)).toEqual(['', 'Bergen', 'Oslo', 'NULL']);
    expect(text(header('weight').querySelector('.sort-indicator'))).toBe('');
  });

  it('adds a chip from the menu, counts what is left and removes it again', async () => {
    await open();
    const ev = rightClick(header('city'));
    expect(ev.defaultPrevented).toBe(true);
    click(menuItem('Filter: Is NULL'));
    expect($('.header-context-menu')).toBeNull();
    expect($$('.filter-chip').map(text)).toEqual(['city IS NULL ✕']);
    expect(text($('.filters-count'))).toBe('2 of 4 rows');
    expect(column(0)).toEqual(['NULL', '']);
    expect(header('city').classList.contains('has-filter')).toBe(true);
    expect(text(header('city').querySelector('.filter-indicator'))).toBe('▼');

    click($('.filter-chip-remove'));
    expect($('.filters-bar')).toBeNull();
    expect(column(0)).toHaveLength(4);
    expect(header('city').classList.contains('has-filter')).toBe(false);
  });

  it('takes a typed value trimmed and reads a leading number', async () => {
    await open();
    rightClick(header('weight'));
    click(menuItem('Filter: Greater than...'));
    const field = $<HTMLInputElement>('.filter-input-field')!;
    expect(document.activeElement).toBe(field);
    expect(text($('.filter-input-label'))).toBe('Greater than:');
    const apply = $$('.filter-input-actions button').find((b) => text(b) === 'Apply') as HTMLButtonElement;
    type(field, '   ');
    expect(apply.disabled).toBe(true);
    type(field, ' 10 ');
    key(field, 'Enter');
    expect($$('.filter-chip').map(text)).toEqual(['weight > 10 ✕']);
    // "12 kg" reads as 12 here; "0x1F" as 0.
    expect(column(1)).toEqual(['12 kg', '100']);
  });

  it('closes on Escape and adds nothing for a blank Enter', async () => {
    await open();
    for (const k of ['Escape', 'Enter']) {
      rightClick(header('city'));
      click(menuItem('Filter: Contains...'));
      key($('.filter-input-field')!, k);
      expect($('.header-context-menu')).toBeNull();
    }
    expect($('.filters-bar')).toBeNull();
  });

  it('lists values with "(empty)" and filters on the exact text', async () => {
    await open();
    click(header('city')); // a sort does not change the list's order
    rightClick(header('city'));
    click(menuItem('Select Values...'));
    expect(text($('.distinct-values-header'))).toBe('Select values for city');
    const items = $$('.distinct-value-item');
    expect(items.map(text)).toEqual(['Oslo 1', 'NULL 1', '(empty) 1', 'Bergen 1']);
    click(items[2]);
    expect($$('.filter-chip').map(text)).toEqual(['city = "" ✕']);
    expect(column(0)).toEqual(['']);
  });

  it('offers the clearing entries only when they apply', async () => {
    await open();
    rightClick(header('city'));
    expect(menuItem('Clear Filter')).toBeUndefined();
    expect(menuItem('Clear All Filters')).toBeUndefined();
    click(menuItem('Filter: Not NULL'));
    rightClick(header('weight'));
    expect(menuItem('Clear Filter')).toBeUndefined();
    expect(menuItem('Clear All Filters')).toBeDefined();
    rightClick(header('city'));
    click(menuItem('Clear Filter'));
    expect($('.filters-bar')).toBeNull();
  });

  it('closes on a click outside but not on one inside', async () => {
    await open();
    rightClick(header('city'), 900, 700);
    const menu = $('.header-context-menu')!;
    // Low and right in a 1024 × 768 window: upward, 248 px from the right edge.
    expect(menu.style.left).toBe(`${window.innerWidth - 248}px`);
    expect(menu.style.bottom).toBe(`${window.innerHeight - 700}px`);
    click(menuItem('Select Values...'));
    expect($('.distinct-values-panel')).not.toBeNull();
    click(document.body);
    expect($('.header-context-menu')).toBeNull();
  });

  it('keeps its place while the window is resized and a value is typed', async () => {
    await open();
    rightClick(header('city'), 100, 100);
    click(menuItem('Filter: Equal to...'));
    const before = $('.header-context-menu')!.getAttribute('style');
    expect(before).toContain('top: 100px');
    setViewport(300, 150);
    type($<HTMLInputElement>('.filter-input-field')!, 'abc');
    expect($('.header-context-menu')!.getAttribute('style')).toBe(before);
    // A new right-click reckons with the new size.
    rightClick(header('weight'), 100, 100);
    expect($('.header-context-menu')!.style.bottom).toBe('50px');
  });

  it('keeps a sort while the search and the filters change, ties in received order', async () => {
    // Ties in both columns; the search and the filter each drop a part of every tie.
    const rows = [
      ['b', '2'], ['a', '10'], ['b', 'NULL'], ['c', '2'], ['a', '2'],
      ['b', '10'], ['c', 'NULL'], ['a', '9'], ['b', '9'], ['c', '10'],
    ];
    const { viewer } = await open(rows);
    const shown = () => $$('tbody tr.data-row').map((tr) => `${text(tr.children[0])}${text(tr.children[1])}`);
    await viewer.executeQuery();
    flushSync();
    click(header('weight'));
    click(header('weight'));
    expect(shown()).toEqual(['bNULL', 'cNULL', 'a10', 'b10', 'c10', 'a9', 'b9', 'b2', 'c2', 'a2']);
    type($<HTMLInputElement>('.search-input')!, 'b');
    expect(shown()).toEqual(['bNULL', 'b10', 'b9', 'b2']);
    type($<HTMLInputElement>('.search-input')!, '1');
    expect(shown()).toEqual(['a10', 'b10', 'c10']);
    rightClick(header('city'));
    click(menuItem('Filter: Equal to...'));
    type($<HTMLInputElement>('.filter-input-field')!, 'c');
    key($<HTMLInputElement>('.filter-input-field')!, 'Enter');
    expect(shown()).toEqual(['c10']);
    type($<HTMLInputElement>('.search-input')!, '');
    expect(shown()).toEqual(['cNULL', 'c10', 'c2']);

    // Back in the file's page, the filtered column hidden: its filter stops, the sort stays.
    viewer.showOriginalData();
    flushSync();
    expect(column(1)).toEqual(['NULL', '10', '2']);
    viewer.toggleColumn('city');
    flushSync();
    expect(column(0)).toEqual(['NULL', 'NULL', '10', '10', '10', '9', '9', '2', '2', '2']);
    viewer.toggleColumn('city');
    flushSync();
    expect(shown()).toEqual(['cNULL', 'c10', 'c2']);
  });

  it('searches, counts the matches and names the search when nothing is left', async () => {
    const { viewer } = await open();
    // The NULL cell is searched as its text.
    type($<HTMLInputElement>('.search-input')!, 'L');
    expect(text($('.search-results-count'))).toBe('Found 2 matches');
    expect(column(0)).toEqual(['Oslo', 'NULL']);
    type($<HTMLInputElement>('.search-input')!, 'oslo');
    expect(text($('.search-results-count'))).toBe('Found 1 match');
    type($<HTMLInputElement>('.search-input')!, 'zzz');
    expect(text($('td.no-results'))).toBe('No results for "zzz"');
    click($('.search-clear'));
    expect(viewer.searchText).toBe('');
    expect($('.search-results-count')).toBeNull();
  });

  it('counts a query result, the search matches and what the filters leave', async () => {
    const { viewer } = await open();
    await viewer.executeQuery();
    flushSync();
    type($<HTMLInputElement>('.search-input')!, 'L');
    rightClick(header('city'));
    click(menuItem('Filter: Not NULL'));
    expect(text($('.data-header-left'))).toBe('Query returned 4 rows • 2 matches');
    expect(text($('.search-results-count'))).toBe('Found 1 match');
    expect(text($('.filters-count'))).toBe('1 of 2 rows');
    // Blanks search nothing, yet the counts show; the filters then leave no row.
    type($<HTMLInputElement>('.search-input')!, '  ');
    rightClick(header('city'));
    click(menuItem('Filter: Is NULL'));
    expect(text($('.data-header-left'))).toBe('Query returned 4 rows • 4 matches');
    expect($('td.no-results')!.textContent).toBe('No results for "  "');
  });

  it('changes the page size from the select', async () => {
    const rows = Array.from({ length: 120 }, (_, i) => [`c${i}`, String(i)]);
    const { viewer, invoke } = await open(rows);
    const select = $<HTMLSelectElement>('.rows-select-styled')!;
    expect(Array.from(select.options).map((o) => o.text)).toEqual(['50', '100', '250', '500', '1000']);
    expect(select.value).toBe('100');
    select.value = '50';
    select.dispatchEvent(new Event('change', { bubbles: true }));
    await vi.waitFor(() => expect(viewer.loading).toBe(false));
    flushSync();
    expect(invoke).toHaveBeenLastCalledWith('get_parquet_preview', { filePath: '/data/f.parquet', limit: 50, offset: 0 });
    expect(text($('.data-header-left'))).toBe('Showing 1-50 of 120 rows•2 columns');
    expect(select.value).toBe('50');
  });

  it('goes to a typed page and reloads on leaving the field', async () => {
    const rows = Array.from({ length: 250 }, (_, i) => [`c${i}`, String(i)]);
    const { viewer, invoke } = await open(rows);
    const previews = () => invoke.mock.calls.filter(([c]) => c === 'get_parquet_preview').map(([, a]) => a!.offset);
    const field = $<HTMLInputElement>('.page-input')!;
    expect(field.value).toBe('1');
    expect(text($('.pagination-center'))).toContain('of 3');

    type(field, '3abc');
    key(field, 'Enter');
    await vi.waitFor(() => expect(viewer.loading).toBe(false));
    flushSync();
    expect(previews()).toEqual([0, 200]);
    expect(field.value).toBe('3');
    expect(text($('.data-header-left'))).toBe('Showing 201-250 of 250 rows•2 columns');

    field.dispatchEvent(new FocusEvent('blur'));
    await vi.waitFor(() => expect(previews()).toEqual([0, 200, 200]));
    type(field, '9');
    field.dispatchEvent(new FocusEvent('blur'));
    flushSync();
    expect(field.value).toBe('3');
    await Promise.resolve();
    expect(previews()).toEqual([0, 200, 200]);
  });

  it('draws a long query result only around what is in view, with the counts of the whole', async () => {
    const rows = Array.from({ length: 5000 }, (_, i) => [`c${i}`, String(i)]);
    const { viewer } = await open(rows);
    await viewer.executeQuery();
    flushSync();
    expect(text($('.data-header-left'))).toBe('Query returned 5,000 rows');
    expect($('.pagination-bar')).toBeNull();
    const drawn = () => column(0);
    expect(drawn().length).toBeGreaterThan(0);
    expect(drawn().length).toBeLessThan(500);
    expect(drawn()[0]).toBe('c0');

    const wrapper = $('.table-wrapper')!;
    wrapper.scrollTop = 2000 * 40;
    wrapper.dispatchEvent(new Event('scroll'));
    flushSync();
    expect(drawn()).toContain('c2000');
    expect(drawn()).not.toContain('c0');
    // Zebra stripes follow the row's place in the whole list, not in the drawn part.
    const striped = $$('tbody tr.data-row').map((tr) => tr.classList.contains('striped'));
    const odd = drawn().map((c) => Number(c.slice(1)) % 2 === 1);
    expect(striped).toEqual(odd);

    // a search that leaves fewer rows than the scroll position reaches still shows them
    viewer.setSearchText('c499');
    flushSync();
    expect(drawn()).toEqual(['c499', ...Array.from({ length: 10 }, (_, i) => `c499${i}`)]);
  });

  it('draws only the columns in view, each as wide on every row and after a search', async () => {
    const names = Array.from({ length: 60 }, (_, c) => `col_${String(c).padStart(2, '0')}`);
    // One long text in the last row of column 41 makes it the widest column.
    const rows = Array.from({ length: 30 }, (_, r) => names.map((_, c) => (r === 29 && c === 41 ? 'x'.repeat(20) : `r${r}c${c}`)));
    const invoke = vi.fn(async (cmd: string) =>
      cmd === 'get_parquet_info'
        ? { columns: names.map((name) => ({ name, data_type: 'VARCHAR', nullable: true })), total_rows: 30 }
        : { columns: names, rows, total_rows: 30 },
    );
    const viewer = new DataViewerState(invoke);
    app = mount(GridHarness, { target, props: { viewer } });
    await viewer.selectFile('/data/wide.parquet');
    flushSync();

    const headers = () => $$('thead th').map((th) => th.textContent!.trim());
    const widthOf = () =>
      Object.fromEntries(headers().map((h, i) => [h, $$('colgroup col')[i].style.width]));
    const aligned = () =>
      $$('tbody tr.data-row').every((tr) => {
        const r = Number(tr.getAttribute('aria-rowindex')) - 2;
        return headers().every((h, i) => tr.children[i].textContent === rows[r][names.indexOf(h)]);
      });
    expect(headers()[0]).toBe('col_00');
    expect(headers().length).toBeLessThan(names.length);
    expect(aligned()).toBe(true);

    const wrapper = $('.table-wrapper')!;
    const table = $('table')!;
    wrapper.scrollLeft = 4000;
    wrapper.dispatchEvent(new Event('scroll'));
    flushSync();
    expect(headers()).toContain('col_41');
    expect(headers()).not.toContain('col_00');
    expect(aligned()).toBe(true);
    // the columns left of the drawn ones stand in as a margin of their summed widths
    const first = names.indexOf(headers()[0]);
    expect(parseFloat(table.style.marginLeft)).toBeGreaterThan(0);
    expect(parseFloat($('.table-extent')!.style.width)).toBeGreaterThan(parseFloat(table.style.marginLeft) + 1024);
    const before = widthOf();
    expect(parseFloat(before.col_41)).toBeGreaterThan(parseFloat(before.col_40));

    // the search drops the row of the long text; the widths stay those of every held row
    viewer.setSearchText('r3c');
    flushSync();
    expect($$('tbody tr.data-row').length).toBe(1);
    expect(widthOf()).toEqual(before);
    expect(first).toBe(names.indexOf(headers()[0]));
  });

  it('is absent without columns', async () => {
    const { viewer } = await open();
    viewer.clearAllColumns();
    flushSync();
    expect($('.data-card')).toBeNull();
    viewer.selectAllColumns();
    flushSync();
    expect($('.data-card')).not.toBeNull();
  });
});
