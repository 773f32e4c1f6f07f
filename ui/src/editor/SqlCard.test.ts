import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { DataViewerState } from '../state/DataViewerState.svelte';
import SqlCard from './SqlCard.svelte';

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

let cleanups: (() => void)[] = [];
afterEach(() => {
  for (const c of cleanups.splice(0)) c();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function setup(columns: string[] = ['id', 'code', 'country', 'Count_x'], invoke: Invoke = async () => null) {
  const viewer = new DataViewerState(invoke);
  viewer.filePath = '/data/sales.parquet';
  viewer.parquetInfo = { columns: columns.map((name) => ({ name, data_type: 'VARCHAR', nullable: true })), total_rows: 0 };
  viewer.sqlQuery = '';
  const target = document.createElement('div');
  document.body.append(target);
  const app = mount(SqlCard, { target, props: { viewer } });
  flushSync();
  cleanups.push(() => {
    unmount(app);
    target.remove();
  });
  const ta = target.querySelector('textarea')!;
  return { viewer, target, ta };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

async function type(ta: HTMLTextAreaElement, text: string, caret = text.length, init: InputEventInit = {}) {
  ta.focus();
  ta.value = text;
  ta.setSelectionRange(caret, caret);
  ta.dispatchEvent(new InputEvent('input', { bubbles: true, ...init }));
  await nextFrame();
  flushSync();
}

function key(ta: HTMLTextAreaElement, k: string, init: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init });
  ta.dispatchEvent(event);
  flushSync();
  return event;
}

const rows = (target: HTMLElement) =>
  [...target.querySelectorAll('.sql-suggestion-item')].map(
    (r) =>
      `${r.querySelector('.sql-suggestion-type')!.textContent} ${r.querySelector('.sql-suggestion-text')!.textContent}` +
      (r.classList.contains('selected') ? ' *' : ''),
  );
const popup = (target: HTMLElement) => target.querySelector<HTMLElement>('.sql-suggestions');
const afterTimers = () => new Promise((r) => setTimeout(r, 0));

describe('completion in the SQL editor', () => {
  it('lists columns, keywords and functions with their badges, the first selected', async () => {
    const { target, ta } = setup();
    await type(ta, 'SELECT co');
    expect(rows(target)).toEqual(['COL code *', 'COL country', 'COL Count_x', 'KW COALESCE', 'FN COUNT(', 'FN CONCAT(', 'FN COALESCE(']);
    expect(popup(target)!.querySelector('.sql-suggestions-hint')!.textContent).toBe('Tab to complete');
    expect(target.querySelector('.suggestion-type-column')).not.toBeNull();
  });

  it('Tab accepts the selected item and puts the caret after it', async () => {
    const { viewer, target, ta } = setup();
    await type(ta, 'sel');
    const event = key(ta, 'Tab');
    expect(event.defaultPrevented).toBe(true);
    expect(viewer.sqlQuery).toBe('SELECT');
    expect(popup(target)).toBeNull();
    await afterTimers();
    expect(ta.value).toBe('SELECT');
    expect([ta.selectionStart, ta.selectionEnd]).toEqual([6, 6]);
    expect(document.activeElement).toBe(ta);
  });

  it('keeps what follows the caret: SELEC|T becomes SELECT|T', async () => {
    const { viewer, ta } = setup();
    await type(ta, 'SELECT', 5);
    key(ta, 'Enter');
    expect(viewer.sqlQuery).toBe('SELECTT');
    await afterTimers();
    expect(ta.selectionStart).toBe(6);
  });

  it('Enter accepts without a line break; a second Enter is the text area\'s again', async () => {
    const { viewer, target, ta } = setup([]);
    await type(ta, 'select');
    expect(rows(target)).toEqual(['KW SELECT *']);
    expect(key(ta, 'Enter').defaultPrevented).toBe(true);
    expect(viewer.sqlQuery).toBe('SELECT');
    expect(key(ta, 'Enter').defaultPrevented).toBe(false);
  });

  it('moves the selection with the arrows, stopping at both ends', async () => {
    const { viewer, target, ta } = setup([]);
    await type(ta, 'p');
    expect(rows(target)).toEqual(['TBL parquet_table *', 'FN PERCENTILE_CONT(']);
    expect(key(ta, 'ArrowUp').defaultPrevented).toBe(true);
    expect(rows(target)[0]).toMatch(/\*$/);
    key(ta, 'ArrowDown');
    key(ta, 'ArrowDown');
    expect(rows(target)).toEqual(['TBL parquet_table', 'FN PERCENTILE_CONT( *']);
    key(ta, 'Tab', { shiftKey: true });
    expect(viewer.sqlQuery).toBe('PERCENTILE_CONT(');
  });

  it('Escape hides the list and leaves the key alone; the next edit shows it again from the top', async () => {
    const { target, ta } = setup([]);
    await type(ta, 'c');
    key(ta, 'ArrowDown');
    expect(key(ta, 'Escape').defaultPrevented).toBe(false);
    expect(popup(target)).toBeNull();
    expect(key(ta, 'Tab').defaultPrevented).toBe(false);
    await type(ta, 'co');
    expect(rows(target)[0]).toBe('KW COALESCE *');
  });

  it('leaves the key that commits an IME composition to the composition', async () => {
    const { viewer, target, ta } = setup([]);
    await type(ta, 'sel');
    expect(key(ta, 'Enter', { isComposing: true }).defaultPrevented).toBe(false);
    expect(key(ta, 'Enter', { keyCode: 229 }).defaultPrevented).toBe(false);
    expect(viewer.sqlQuery).toBe('sel');
    expect(popup(target)).not.toBeNull();
  });

  it('keeps the list while only the caret moves; another word before the caret is the one replaced', async () => {
    const { viewer, target, ta } = setup([]);
    await type(ta, 'x sel');
    ta.setSelectionRange(1, 1);
    key(ta, 'ArrowLeft');
    expect(rows(target)).toEqual(['KW SELECT *']);
    expect(key(ta, 'Tab').defaultPrevented).toBe(true);
    expect(viewer.sqlQuery).toBe('SELECT sel');
  });

  it.each([
    ['Tab', 'at the start (Home)', 0],
    ['Enter', 'at the start (Home)', 0],
    ['Tab', 'after a blank (Left)', 2],
    ['Enter', 'after a blank (Left)', 2],
    ['Tab', 'after an operator', 4],
  ])('%s with the caret %s closes the list and keeps its own effect', async (k, _, caret) => {
    const { viewer, target, ta } = setup([]);
    await type(ta, 'x =(sel');
    expect(rows(target)).toEqual(['KW SELECT *']);
    ta.setSelectionRange(caret, caret);
    expect(key(ta, k).defaultPrevented).toBe(false);
    expect(popup(target)).toBeNull();
    expect(viewer.sqlQuery).toBe('x =(sel');
    // Closed, the list leaves the next Tab or Enter alone as well.
    ta.setSelectionRange(7, 7);
    expect(key(ta, k).defaultPrevented).toBe(false);
  });

  it('accepts a row on the mouse press, keeping the focus; the pointer selects rows', async () => {
    const { viewer, target, ta } = setup();
    await type(ta, 'SELECT c');
    const items = target.querySelectorAll('.sql-suggestion-item');
    items[1].dispatchEvent(new MouseEvent('mouseenter'));
    flushSync();
    expect(items[1].classList.contains('selected')).toBe(true);
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    items[2].dispatchEvent(press);
    flushSync();
    expect(press.defaultPrevented).toBe(true);
    expect(viewer.sqlQuery).toBe('SELECT Count_x');
    expect(popup(target)).toBeNull();
  });

  it('hides on a mouse press outside, not on one in the text area', async () => {
    const { target, ta } = setup();
    await type(ta, 'c');
    ta.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    flushSync();
    expect(popup(target)).not.toBeNull();
    document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    flushSync();
    expect(popup(target)).toBeNull();
  });

  it('hides 150 ms after the focus leaves, even when it comes back', async () => {
    const { target, ta } = setup();
    await type(ta, 'c');
    vi.useFakeTimers();
    ta.dispatchEvent(new FocusEvent('blur'));
    ta.dispatchEvent(new FocusEvent('focus'));
    vi.advanceTimersByTime(149);
    flushSync();
    expect(popup(target)).not.toBeNull();
    vi.advanceTimersByTime(1);
    flushSync();
    expect(popup(target)).toBeNull();
  });

  it('shows no list for a word without matches or after a blank', async () => {
    const { target, ta } = setup();
    await type(ta, 'zz');
    expect(popup(target)).toBeNull();
    await type(ta, 'c');
    await type(ta, 'c ');
    expect(popup(target)).toBeNull();
  });

  it('keeps the popup left of the window width minus 280', async () => {
    const { target, ta } = setup([]);
    await type(ta, ' '.repeat(200) + 'sel');
    const left = parseFloat(popup(target)!.style.left);
    expect(left).toBe(window.innerWidth - 280);
  });
});

describe('quote replacement', () => {
  it('straightens typographic quotes in the stored and the shown text', async () => {
    const { viewer, ta } = setup();
    await type(ta, 'WHERE a = \u201Cx\u201D AND b = \u2018y\u2019 \u2039z\u203A');
    expect(viewer.sqlQuery).toBe('WHERE a = "x" AND b = \'y\' \u2039z\u203A');
    expect(ta.value).toBe(viewer.sqlQuery);
  });

  it.each([
    ['a replacement', 'a \u2019b\u2019 c', 'a \'b\' c'],
    ['no replacement', "a 'b' c", "a 'b' c"],
  ])('%s leaves the caret where the edit left it', async (_, typed, stored) => {
    const { viewer, ta } = setup();
    await type(ta, typed, 5);
    expect(viewer.sqlQuery).toBe(stored);
    expect(ta.value).toBe(stored);
    expect([ta.selectionStart, ta.selectionEnd]).toEqual([5, 5]);
  });

  it('keeps a selected range and its direction through a replacement', async () => {
    const { viewer, ta } = setup();
    ta.focus();
    ta.value = '\u201Cab\u201D cd';
    ta.setSelectionRange(1, 3, 'backward');
    ta.dispatchEvent(new InputEvent('input', { bubbles: true }));
    flushSync();
    expect(viewer.sqlQuery).toBe('"ab" cd');
    expect([ta.selectionStart, ta.selectionEnd, ta.selectionDirection]).toEqual([1, 3, 'backward']);
  });

  it('leaves a composition alone until it ends', async () => {
    const { viewer, ta } = setup();
    await type(ta, 'a = \u201D', 5, { isComposing: true });
    expect(viewer.sqlQuery).toBe('a = \u201D');
    ta.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true }));
    flushSync();
    expect(viewer.sqlQuery).toBe('a = "');
  });

  it('straightens a composed quote in the middle without moving the caret', async () => {
    const { viewer, ta } = setup();
    await type(ta, 'a = \u201D AND b', 5, { isComposing: true });
    ta.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true }));
    flushSync();
    expect(viewer.sqlQuery).toBe('a = " AND b');
    expect(ta.selectionStart).toBe(5);
  });
});

describe('the SQL card', () => {
  it('collapses and expands on a header click, keeping the text', async () => {
    const { viewer, target } = setup();
    viewer.sqlQuery = 'SELECT 1';
    flushSync();
    const header = target.querySelector<HTMLElement>('.sql-header')!;
    expect(header.classList.contains('expanded')).toBe(true);
    header.click();
    flushSync();
    expect(target.querySelector('.sql-body')!.classList.contains('collapsed')).toBe(true);
    expect(target.querySelector('.sql-toggle')!.classList.contains('expanded')).toBe(false);
    expect(target.querySelector('textarea')!.value).toBe('SELECT 1');
  });

  it('keeps a click in the text area from the document, where it would close menus', () => {
    const { ta, target } = setup();
    const seen = vi.fn();
    document.addEventListener('click', seen);
    cleanups.push(() => document.removeEventListener('click', seen));
    ta.click();
    expect(seen).not.toHaveBeenCalled();
    target.querySelector<HTMLElement>('.sql-hint')!.click();
    expect(seen).toHaveBeenCalledTimes(1);
  });

  it('disables the run button for a blank text and while loading; Show Original only in query mode', async () => {
    let finish: (v: unknown) => void = () => {};
    const invoke = vi.fn<Invoke>(() => new Promise((resolve) => (finish = resolve)));
    const { viewer, target } = setup([], invoke);
    const run = () => target.querySelector<HTMLButtonElement>('.btn-primary')!;
    const showOriginal = () => [...target.querySelectorAll('button')].find((b) => b.textContent === 'Show Original');

    viewer.sqlQuery = ' \n\t';
    flushSync();
    expect(run().disabled).toBe(true);
    expect(run().textContent).toContain('Run Query');

    viewer.sqlQuery = ' SELECT 1 ';
    flushSync();
    expect(run().disabled).toBe(false);
    expect(showOriginal()).toBeUndefined();
    run().click();
    flushSync();
    expect(invoke).toHaveBeenCalledWith('run_query', { filePath: '/data/sales.parquet', sql: ' SELECT 1 ' });
    expect(run().disabled).toBe(true);
    expect(run().textContent).toContain('Running...');
    expect(run().querySelector('.loader-inline')).not.toBeNull();

    finish({ columns: ['1'], rows: [['1']], row_count: 1 });
    await vi.waitFor(() => {
      flushSync();
      expect(showOriginal()).toBeDefined();
    });
    expect(run().disabled).toBe(false);
    showOriginal()!.click();
    flushSync();
    expect(viewer.isQueryMode).toBe(false);
    expect(showOriginal()).toBeUndefined();
  });

  it('hands the text area its settings and reads the hint', () => {
    const { ta, target } = setup();
    expect(ta.classList.contains('sql-input')).toBe(true);
    expect(ta.placeholder).toBe('Enter your SQL query...');
    expect(ta.getAttribute('rows')).toBe('2');
    for (const [name, v] of [['spellcheck', 'false'], ['autocorrect', 'off'], ['autocapitalize', 'off'], ['data-gramm', 'false']]) {
      expect(ta.getAttribute(name)).toBe(v);
    }
    expect(target.querySelector('.sql-header h2')!.textContent).toBe('SQL Query');
    expect(target.querySelector('.sql-hint')!.textContent).toBe('Use parquet_table in FROM clause');
    expect(target.querySelector('.sql-hint code')!.textContent).toBe('parquet_table');
  });

  it('is absent without a file', () => {
    const { viewer, target } = setup();
    viewer.filePath = null;
    flushSync();
    expect(target.querySelector('.sql-card')).toBeNull();
  });
});
