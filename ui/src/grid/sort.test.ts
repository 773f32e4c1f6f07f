import { describe, expect, it } from 'vitest';
import { compareCells, sortRows, toggleSort } from './sort';
import type { GridData, SortState } from './types';

const byCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

describe('compareCells', () => {
  const sign = (n: number) => Math.sign(n) || 0;
  it.each([
    ['NULL', 'NULL', 0],
    ['NULL', '1', 1],
    ['1', 'NULL', -1],
    ['NULL', '', 1],
    ['9', '10', -1],
    ['0x1F', '30', 1],
    ['', '-1', 1], // blank is the number 0
    ['  ', '0', 0],
    ['9007199254740993', '9007199254740992', 1],
    ['12 kg', '9 kg', -1], // texts: collation, not numbers
    ['', 'a', -1],
  ])('%j against %j is %i', (a, b, expected) => {
    expect(sign(compareCells(a, b))).toBe(expected);
  });

  it('compares texts with the locale collation', () => {
    expect(compareCells('a', 'B')).toBeLessThan(0);
    expect(compareCells('b', 'A')).toBeGreaterThan(0);
  });
});

describe('sortRows', () => {
  const column = (cells: string[]): GridData => ({ columns: ['k', 'i'], rows: cells.map((c, i) => [c, String(i)]) });
  const sorted = (cells: string[], direction: 'asc' | 'desc', compareText?: typeof byCode) => {
    const data = column(cells);
    return sortRows(data, data.rows, { column: 'k', direction }, compareText).map((r) => r[0]);
  };

  it.each<[string[], 'asc' | 'desc', string[]]>([
    [['100', '9', '10'], 'asc', ['9', '10', '100']],
    [['100', 'NULL', '9', '10'], 'asc', ['9', '10', '100', 'NULL']],
    [['100', 'NULL', '9', '10'], 'desc', ['NULL', '100', '10', '9']],
    [['b', 'NULL', 'a', 'c'], 'asc', ['a', 'b', 'c', 'NULL']],
    [['9007199254740993', '9007199254740992', '9007199254740994'], 'asc', ['9007199254740992', '9007199254740993', '9007199254740994']],
    [['9007199254740993', '9007199254740992', '9007199254740994'], 'desc', ['9007199254740994', '9007199254740993', '9007199254740992']],
    [['0x1F', '30', '32'], 'asc', ['30', '0x1F', '32']],
  ])('%j %s gives %j', (cells, direction, expected) => {
    expect(sorted(cells, direction)).toEqual(expected);
  });

  it('is stable in both directions', () => {
    const data = column(['1', '2', '1.0', '2', '1']);
    const ids = (direction: 'asc' | 'desc') =>
      sortRows(data, data.rows, { column: 'k', direction }).map((r) => r[1]);
    expect(ids('asc')).toEqual(['0', '2', '4', '1', '3']);
    expect(ids('desc')).toEqual(['1', '3', '0', '2', '4']);
  });

  it('copes with a column that mixes numbers and texts, leaving its input alone', () => {
    const cells = ['10', '1a', '9', 'NULL', 'x', '', '2', '1b', '100', '0x1F'];
    const data = column(cells.concat(cells, cells));
    const before = data.rows.map((r) => r.slice());
    const rowsBefore = data.rows.slice();
    for (const direction of ['asc', 'desc'] as const) {
      const out = sortRows(data, data.rows, { column: 'k', direction });
      expect(out).toHaveLength(data.rows.length);
      expect(new Set(out)).toEqual(new Set(data.rows));
      // NULLs still take their end.
      const nulls = out.map((r, i) => (r[0] === 'NULL' ? i : -1)).filter((i) => i >= 0);
      expect(nulls).toEqual(direction === 'asc' ? [27, 28, 29] : [0, 1, 2]);
    }
    expect(data.rows).toEqual(rowsBefore);
    expect(data.rows.map((r) => r.slice())).toEqual(before);
  });

  it('leaves the rows as they are without a usable sort column', () => {
    const data = column(['b', 'a']);
    for (const sort of [{ column: null, direction: 'asc' }, { column: 'gone', direction: 'desc' }] as SortState[]) {
      expect(sortRows(data, data.rows, sort)).toBe(data.rows);
    }
  });

  it('keeps texts its collation calls equal, and repeats, in received order', () => {
    const caseless = (a: string, b: string) => byCode(a.toLowerCase(), b.toLowerCase());
    const data = column(['b', 'A', 'a', 'B', 'a', 'NULL', '2']);
    const ids = (direction: 'asc' | 'desc') =>
      sortRows(data, data.rows, { column: 'k', direction }, caseless).map((r) => r[1]);
    expect(ids('asc')).toEqual(['6', '1', '2', '4', '0', '3', '5']);
    expect(ids('desc')).toEqual(['5', '0', '3', '1', '2', '4', '6']);
  });

  it('uses the collation it is given for texts only', () => {
    expect(sorted(['b', 'B', '10', 'a', '9'], 'asc', byCode)).toEqual(['9', '10', 'B', 'a', 'b']);
  });
});

describe('toggleSort', () => {
  it('cycles asc, desc, asc on one column and starts another at asc', () => {
    let s: SortState = { column: null, direction: 'asc' };
    const seen: string[] = [];
    for (const c of ['a', 'a', 'a', 'b', 'b', 'a']) {
      s = toggleSort(s, c);
      seen.push(`${s.column} ${s.direction}`);
    }
    expect(seen).toEqual(['a asc', 'a desc', 'a asc', 'b asc', 'b desc', 'a asc']);
  });

  it('starts at asc when the column was sorted desc from the menu', () => {
    expect(toggleSort({ column: 'a', direction: 'desc' }, 'a')).toEqual({ column: 'a', direction: 'asc' });
  });
});
