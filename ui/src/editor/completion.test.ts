import { describe, expect, it } from 'vitest';
import {
  acceptAt,
  buildSuggestions,
  currentWordAt,
  prepareColumns,
  sqlFunctions,
  sqlKeywords,
  type SuggestionItem,
} from './completion';

const show = (items: SuggestionItem[]) => items.map((i) => `${i.type}:${i.text}`);

describe('suggestion list', () => {
  const noColumns = prepareColumns([]);
  const someColumns = prepareColumns(['id', 'code', 'country', 'Count_x']);

  it.each([
    ['s', noColumns, ['keyword:SELECT', 'function:SUM(', 'function:SUBSTR(', 'function:STDDEV(', 'function:STRING_AGG(']],
    [
      'c',
      noColumns,
      [
        'keyword:CASE', 'keyword:CAST', 'keyword:COALESCE',
        'function:COUNT(', 'function:CONCAT(', 'function:COALESCE(', 'function:CURRENT_DATE(', 'function:CURRENT_TIMESTAMP(',
      ],
    ],
    ['p', noColumns, ['table:parquet_table', 'function:PERCENTILE_CONT(']],
    [
      'co',
      someColumns,
      ['column:code', 'column:country', 'column:Count_x', 'keyword:COALESCE', 'function:COUNT(', 'function:CONCAT(', 'function:COALESCE('],
    ],
    ['co', noColumns, ['keyword:COALESCE', 'function:COUNT(', 'function:CONCAT(', 'function:COALESCE(']],
    ['CO', someColumns, ['column:code', 'column:country', 'column:Count_x', 'keyword:COALESCE', 'function:COUNT(', 'function:CONCAT(', 'function:COALESCE(']],
    ['s', someColumns, ['keyword:SELECT', 'function:SUM(', 'function:SUBSTR(', 'function:STDDEV(', 'function:STRING_AGG(']],
    ['select', noColumns, ['keyword:SELECT']],
    ['parquet_table', noColumns, ['table:parquet_table']],
    ['parquet_table.na', noColumns, []],
    ['parquet_table.na', prepareColumns(['parquet_table.name']), ['column:parquet_table.name']],
    ['12', noColumns, []],
    ['12', prepareColumns(['12_months', 'x12']), ['column:12_months']],
    ['', someColumns, []],
    ['zzz', someColumns, []],
  ])('word %j', (word, columns, expected) => {
    expect(show(buildSuggestions(word, columns))).toEqual(expected);
  });

  it('lists a column named like a keyword once per kind', () => {
    expect(show(buildSuggestions('limi', prepareColumns(['limit'])))).toEqual(['column:limit', 'keyword:LIMIT']);
  });

  it('keeps the column name as written, blanks included, unquoted', () => {
    expect(show(buildSuggestions('ord', prepareColumns(['Order Date'])))).toEqual([
      'column:Order Date',
      'keyword:ORDER',
    ]);
  });

  it('caps the list at 15, table first, columns shutting keywords and functions out', () => {
    const many = prepareColumns(Array.from({ length: 20 }, (_, i) => `p${i}`));
    const items = buildSuggestions('p', many);
    expect(items).toHaveLength(15);
    expect(items[0]).toEqual({ text: 'parquet_table', type: 'table' });
    expect(items.slice(1).map((i) => i.text)).toEqual(many.slice(0, 14).map((c) => c.original));
  });

  it.each([
    ['exactly 15 columns', 15, 15],
    ['14 columns leave one place', 14, 15],
  ])('caps within the keyword group too: %s', (_, n, expected) => {
    const cols = prepareColumns(Array.from({ length: n }, (_, i) => `c${i}`));
    const items = buildSuggestions('c', cols);
    expect(items).toHaveLength(expected);
    if (n === 14) expect(items[14]).toEqual({ text: 'CASE', type: 'keyword' });
  });

  it('never goes past 15 through keywords and functions alone', () => {
    for (const word of 'abcdefghijklmnopqrstuvwxyz'.split('')) {
      expect(buildSuggestions(word, noColumns).length).toBeLessThanOrEqual(15);
    }
  });

  it('offers no column that begins with a non-ASCII letter', () => {
    expect(show(buildSuggestions('l', prepareColumns(['ländercode', 'lage'])))).toContain('column:ländercode');
    // The word cannot reach past the ü, so "über" is never started.
    expect(currentWordAt('SELECT über', 11).word).toBe('ber');
    expect(show(buildSuggestions('ber', prepareColumns(['über'])))).toEqual([]);
  });

  it('keeps both fixed lists whole', () => {
    expect(sqlKeywords).toHaveLength(43);
    expect(sqlFunctions).toHaveLength(31);
  });
});

describe('current word', () => {
  it.each([
    ['SELECT * FR', 11, { word: 'FR', start: 9, end: 11 }],
    ['SELECT ', 7, { word: '', start: 7, end: 7 }],
    ['', 0, { word: '', start: 0, end: 0 }],
    ['SELECT t.col', 12, { word: 't.col', start: 7, end: 12 }],
    ['SELECT a_1', 10, { word: 'a_1', start: 7, end: 10 }],
    ['count(na', 8, { word: 'na', start: 6, end: 8 }],
    ['a,bc', 4, { word: 'bc', start: 2, end: 4 }],
    ['x\nse', 4, { word: 'se', start: 2, end: 4 }],
    ['"col', 4, { word: 'col', start: 1, end: 4 }],
    ['SELECT', 3, { word: 'SEL', start: 0, end: 3 }],
    ['caféx', 5, { word: 'x', start: 4, end: 5 }],
    ['a\tb', 3, { word: 'b', start: 2, end: 3 }],
    ['x = 12', 6, { word: '12', start: 4, end: 6 }],
  ])('%j with the caret at %i', (text, caret, expected) => {
    expect(currentWordAt(text, caret)).toEqual(expected);
  });

  it('takes exactly the characters of [\\w.] in every UTF-16 unit', () => {
    const differing: number[] = [];
    for (let unit = 0; unit <= 0xffff; unit++) {
      const ch = String.fromCharCode(unit);
      const inWord = currentWordAt(ch, 1).word === ch;
      if (inWord !== /^[\w.]$/.test(ch)) differing.push(unit);
    }
    expect(differing).toEqual([]);
  });
});

describe('accepting an item', () => {
  const select: SuggestionItem = { text: 'SELECT', type: 'keyword' };

  it.each<[string, number, SuggestionItem, string, number]>([
    ['sel', 3, select, 'SELECT', 6],
    ['SeL', 3, select, 'SELECT', 6],
    ['SELEC', 5, select, 'SELECT', 6],
    // The rest of the word after the caret stays.
    ['SELECT', 5, select, 'SELECTT', 6],
    ['x = cou', 7, { text: 'COUNT(', type: 'function' }, 'x = COUNT(', 10],
    ['FROM par WHERE', 8, { text: 'parquet_table', type: 'table' }, 'FROM parquet_table WHERE', 18],
    ['SELECT ord', 10, { text: 'Order Date', type: 'column' }, 'SELECT Order Date', 17],
    ['SELECT cu', 9, { text: 'CURRENT_DATE(', type: 'function' }, 'SELECT CURRENT_DATE(', 20],
    // Quotes elsewhere in the text are straightened with the insertion.
    ['WHERE a = \u2018x\u2019 AND b = cou', 25, { text: 'COUNT(', type: 'function' }, "WHERE a = 'x' AND b = COUNT(", 28],
  ])('%j at %i', (text, caret, item, expectedText, expectedCaret) => {
    expect(acceptAt(text, caret, item)).toEqual({ text: expectedText, caret: expectedCaret });
  });

  it('inserts nothing when no word precedes the caret', () => {
    expect(acceptAt('SELECT ', 7, select)).toBeNull();
    expect(acceptAt('sel', 0, select)).toBeNull();
  });
});
