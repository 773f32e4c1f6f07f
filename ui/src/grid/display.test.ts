import { describe, expect, it } from 'vitest';
import { searchRows } from '../state/search';
import { sortedPassing } from './display';
import { applyFilters } from './filters';
import { sortRows } from './sort';
import type { ColumnFilter, GridData, SortState } from './types';

// Each row is [key, tag, id]: ties in the key must come out in received order,
// and the id tells two equal-looking rows apart.
interface Held {
  columns: string[];
  rows: string[][];
}

function data(keys: string[]): Held {
  const tags = ['red', 'blue', 'red green', 'NULL'];
  return { columns: ['key', 'tag', 'id'], rows: keys.map((k, i) => [k, tags[i % tags.length], `r${i}`]) };
}

const COLUMNS: [string, string[]][] = [
  ['numbers with ties and NULLs', ['10', '9', 'NULL', '10', '100', '9', 'NULL', '-1', '0x0A', '10.0', '1e1']],
  ['numbers beyond doubles and blanks', ['9007199254740993', '', '9007199254740992', '  ', '0', '9007199254740993']],
  ['texts with ties, case and NULLs', ['b', 'B', 'a', 'NULL', 'b', 'ä', 'A', 'a', 'NULL', 'ab']],
  ['numbers mixed with texts', ['2', '10', '1a', '9', 'x', 'NULL', '10', '1a', '', '2b', '3']],
  ['only NULLs', ['NULL', 'NULL', 'NULL']],
  ['no rows', []],
];

const SEARCHES = ['', 'red', '1', 'r1', 'zzz', ' '];
const FILTERS: ColumnFilter[][] = [
  [],
  [{ column: 'tag', operator: 'not_null' }],
  [{ column: 'key', operator: 'greater_than', value: '5' }],
  [{ column: 'tag', operator: 'contains', value: 'red' }, { column: 'key', operator: 'not_null' }],
  [{ column: 'missing', operator: 'equals', value: 'x' }],
];
const SORTS: SortState[] = [
  { column: 'key', direction: 'asc' },
  { column: 'key', direction: 'desc' },
  { column: 'tag', direction: 'asc' },
  { column: null, direction: 'asc' },
  { column: 'missing', direction: 'desc' },
];

// The filter-then-sort order the grid has always shown.
function expected(searched: GridData, filters: ColumnFilter[], sort: SortState) {
  return sortRows(searched, applyFilters(searched, filters), sort);
}

function searched(shown: Held, text: string): GridData {
  return text.trim() === '' ? shown : { columns: shown.columns, rows: searchRows(shown.rows, text.toLowerCase()) };
}

describe('sortedPassing', () => {
  it.each(COLUMNS)('matches filtering then sorting: %s', (_, keys) => {
    const shown = data(keys);
    for (const sort of SORTS) {
      for (const text of SEARCHES) {
        const found = searched(shown, text);
        for (const filters of FILTERS) {
          const got = sortedPassing(shown, found, filters, sort);
          const want = expected(found, filters, sort);
          expect(got.map((r) => r[2]), `${sort.column} ${sort.direction} "${text}" ${JSON.stringify(filters)}`).toEqual(
            want.map((r) => r[2]),
          );
        }
      }
    }
  });

  it('gives the same rows when the search is typed one character at a time after the sort', () => {
    const shown = data(['b', 'a', 'c', 'a', 'b', 'NULL', 'c', 'a']);
    const sort: SortState = { column: 'key', direction: 'desc' };
    for (const text of ['', 'r', 're', 'red', 'red ', 're', '']) {
      const found = searched(shown, text);
      expect(sortedPassing(shown, found, [], sort)).toEqual(expected(found, [], sort));
    }
  });

  it('returns the received rows themselves without a sort or filter to apply', () => {
    const shown = data(['2', '1']);
    expect(sortedPassing(shown, shown, [], { column: null, direction: 'asc' })).toBe(shown.rows);
    expect(sortedPassing(shown, shown, [], { column: 'missing', direction: 'asc' })).toBe(shown.rows);
  });

  it('never reorders the received rows', () => {
    const shown = data(['3', '1', '2']);
    const before = [...shown.rows];
    sortedPassing(shown, shown, [], { column: 'key', direction: 'asc' });
    expect(shown.rows).toEqual(before);
  });
});
