import { describe, expect, it } from 'vitest';
import { addFilter, applyFilters, chipText, removeColumnFilters } from './filters';
import type { ColumnFilter, GridData } from './types';

// One column of cells that tell the operators apart.
const cells = ['10', '12 kg', '0x1F', 'NULL', '', 'Äpfel', 'äpfel', ' pad ', '9007199254740993', '-3', 'abc', '2021-03-04'];
const data: GridData = { columns: ['c', 'other'], rows: cells.map((c) => [c, 'x']) };

const passing = (...filters: ColumnFilter[]) => applyFilters(data, filters).map((r) => r[0]);

describe('filter operators', () => {
  it.each<[ColumnFilter, string[]]>([
    [{ column: 'c', operator: 'equals', value: 'äpfel' }, ['äpfel']],
    [{ column: 'c', operator: 'equals', value: 'pad' }, []],
    [{ column: 'c', operator: 'equals', value: '' }, ['']],
    [{ column: 'c', operator: 'not_equals', value: '10' }, cells.filter((c) => c !== '10')],
    [{ column: 'c', operator: 'contains', value: 'ÄPF' }, ['Äpfel', 'äpfel']],
    [{ column: 'c', operator: 'contains', value: 'null' }, ['NULL']],
    [{ column: 'c', operator: 'greater_than', value: '10' }, ['12 kg', '9007199254740993', '2021-03-04']],
    [{ column: 'c', operator: 'greater_than', value: '9007199254740992' }, ['9007199254740993']],
    [{ column: 'c', operator: 'less_than', value: '1' }, ['0x1F', '-3']],
    [{ column: 'c', operator: 'less_than', value: 'abc' }, []],
    // A date reads as its year.
    [{ column: 'c', operator: 'greater_than', value: '2020-05-01' }, ['9007199254740993', '2021-03-04']],
    [{ column: 'c', operator: 'not_null' }, cells.filter((c) => c !== 'NULL' && c !== '')],
    [{ column: 'c', operator: 'is_null' }, ['NULL', '']],
  ])('%j', (filter, expected) => {
    expect(passing(filter)).toEqual(expected);
  });

  it('applies every filter, also two on one column', () => {
    const rows = ['5', '11', '15', '20', '25'].map((c) => [c]);
    const d: GridData = { columns: ['n'], rows };
    const kept = applyFilters(d, [
      { column: 'n', operator: 'greater_than', value: '10' },
      { column: 'n', operator: 'less_than', value: '20' },
    ]);
    expect(kept.map((r) => r[0])).toEqual(['11', '15']);
  });

  it('lets every row through a filter on a column the data lacks', () => {
    expect(passing({ column: 'gone', operator: 'equals', value: 'nothing' })).toEqual(cells);
  });

  it('finds the first of two columns with one name', () => {
    const d: GridData = { columns: ['a', 'a'], rows: [['1', '2'], ['2', '1']] };
    expect(applyFilters(d, [{ column: 'a', operator: 'equals', value: '1' }])).toEqual([['1', '2']]);
  });

  it('does not break on a short row', () => {
    const d: GridData = { columns: ['a', 'b'], rows: [['1'], ['2', 'NULL']] };
    expect(applyFilters(d, [{ column: 'b', operator: 'is_null' }])).toHaveLength(2);
  });
});

describe('filter list', () => {
  const gt: ColumnFilter = { column: 'a', operator: 'greater_than', value: '1' };
  const eq1: ColumnFilter = { column: 'a', operator: 'equals', value: '1' };
  const eq2: ColumnFilter = { column: 'a', operator: 'equals', value: '2' };
  const ne: ColumnFilter = { column: 'a', operator: 'not_equals', value: '3' };
  const other: ColumnFilter = { column: 'b', operator: 'is_null' };

  it('replaces a filter of the same column and operator and moves it to the end', () => {
    expect(addFilter([eq1, gt, other], eq2)).toEqual([gt, other, eq2]);
  });

  it('keeps filters of other operators on the same column', () => {
    expect(addFilter([eq1], ne)).toEqual([eq1, ne]);
  });

  it('removes every filter of a column whatever its operator', () => {
    expect(removeColumnFilters([eq1, other, gt, ne], 'a')).toEqual([other]);
  });
});

describe('chip text', () => {
  it.each<[ColumnFilter, string]>([
    [{ column: 'a', operator: 'equals', value: 'x y' }, '= "x y"'],
    [{ column: 'a', operator: 'equals', value: '' }, '= ""'],
    [{ column: 'a', operator: 'not_equals', value: 'x' }, '!= "x"'],
    [{ column: 'a', operator: 'contains', value: 'x' }, 'contains "x"'],
    [{ column: 'a', operator: 'greater_than', value: '10' }, '> 10'],
    [{ column: 'a', operator: 'less_than', value: '10' }, '< 10'],
    [{ column: 'a', operator: 'not_null' }, 'IS NOT NULL'],
    [{ column: 'a', operator: 'is_null' }, 'IS NULL'],
  ])('%j reads %s', (filter, text) => {
    expect(chipText(filter)).toBe(text);
  });
});
