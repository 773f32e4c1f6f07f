import { compareNumbers, prefixNumber } from './numbers';
import { cellAt, type ColumnFilter, type FilterOperator, type GridData, type Row } from './types';

/** At most one filter per column and operator; the newest one goes to the end. */
export function addFilter(filters: readonly ColumnFilter[], filter: ColumnFilter): ColumnFilter[] {
  return [
    ...filters.filter((f) => !(f.column === filter.column && f.operator === filter.operator)),
    filter,
  ];
}

export function removeColumnFilters(filters: readonly ColumnFilter[], column: string): ColumnFilter[] {
  return filters.filter((f) => f.column !== column);
}

export function hasFilter(filters: readonly ColumnFilter[], column: string): boolean {
  return filters.some((f) => f.column === column);
}

/** What a chip reads after the column name. */
export function chipText(filter: ColumnFilter): string {
  switch (filter.operator) {
    case 'equals':
      return `= "${filter.value}"`;
    case 'not_equals':
      return `!= "${filter.value}"`;
    case 'contains':
      return `contains "${filter.value}"`;
    case 'greater_than':
      return `> ${filter.value}`;
    case 'less_than':
      return `< ${filter.value}`;
    case 'not_null':
      return 'IS NOT NULL';
    case 'is_null':
      return 'IS NULL';
  }
}

type CellTest = (cell: string) => boolean;

const isNullText = (c: string) => c === 'NULL' || c === '';

function cellTest(operator: FilterOperator, value: string | undefined): CellTest {
  const v = value ?? '';
  switch (operator) {
    case 'equals':
      return (c) => c === v;
    case 'not_equals':
      return (c) => c !== v;
    case 'contains': {
      const needle = v.toLowerCase();
      return (c) => c.toLowerCase().includes(needle);
    }
    case 'greater_than':
    case 'less_than': {
      const bound = prefixNumber(v);
      if (!bound) return () => false;
      const want = operator === 'greater_than' ? 1 : -1;
      return (c) => {
        const n = prefixNumber(c);
        return n !== null && compareNumbers(n, bound) === want;
      };
    }
    case 'not_null':
      return (c) => !isNullText(c);
    case 'is_null':
      return isNullText;
  }
}

/**
 * The rows that pass every filter, in their order. A filter whose column is
 * not among the data's columns lets every row through.
 */
export function applyFilters(data: GridData, filters: readonly ColumnFilter[]): readonly Row[] {
  const tests: { index: number; test: CellTest }[] = [];
  for (const f of filters) {
    const index = data.columns.indexOf(f.column);
    if (index >= 0) tests.push({ index, test: cellTest(f.operator, f.value) });
  }
  if (tests.length === 0) return data.rows;
  return data.rows.filter((row) => tests.every(({ index, test }) => test(cellAt(row, index))));
}
