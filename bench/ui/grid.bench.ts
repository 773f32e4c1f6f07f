// Script time of the grid's steps on the rows a page holds, in Node.
// Run: node bench/ui/run.mjs   (from the repository root)
//
// Each figure is the median (and the worst) of several runs; the ratio is
// against a baseline run in the same process: one pass that reads every
// cell, the least any step over the rows can cost.

import { distinctValues } from '../../ui/src/grid/distinct';
import { addFilter, applyFilters } from '../../ui/src/grid/filters';
import { sortRows, toggleSort } from '../../ui/src/grid/sort';
import type { ColumnFilter, GridData, Row, SortState } from '../../ui/src/grid/types';
import { searchRows } from '../../ui/src/state/search';

function prng(seed: number) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORDS = ['alpha', 'Bravo', 'charlie', 'Delta', 'echo', 'Foxtrot', 'golf', 'Hotel', 'india', 'Juliett', 'éclair', 'Ökonom'];

// Columns cycle through: integers, decimals, words, dates, mixed texts.
function makeData(rowCount: number, columnCount: number): GridData {
  const rand = prng(rowCount * 31 + columnCount);
  const columns = Array.from({ length: columnCount }, (_, c) => `col_${c}`);
  const rows: Row[] = [];
  for (let r = 0; r < rowCount; r++) {
    const row: string[] = [];
    for (let c = 0; c < columnCount; c++) {
      const x = rand();
      if (x < 0.03) row.push('NULL');
      else if (x < 0.04) row.push('');
      else
        switch (c % 5) {
          case 0:
            row.push(String(Math.floor(rand() * 1e6)));
            break;
          case 1:
            row.push((rand() * 1000 - 500).toFixed(3));
            break;
          case 2:
            row.push(`${WORDS[Math.floor(rand() * WORDS.length)]} ${Math.floor(rand() * 100)}`);
            break;
          case 3:
            row.push(`20${10 + Math.floor(rand() * 15)}-0${1 + Math.floor(rand() * 9)}-1${Math.floor(rand() * 10)}`);
            break;
          default:
            row.push(rand() < 0.5 ? String(Math.floor(rand() * 100)) : `${Math.floor(rand() * 100)} kg`);
        }
    }
    rows.push(row);
  }
  return { columns, rows };
}

// The search as the state holder applies it before the grid's steps.
function search(data: GridData, text: string): GridData {
  if (text.trim() === '') return data;
  return { columns: data.columns, rows: searchRows(data.rows, text.toLowerCase()) };
}

// What the grid recomputes when its inputs change.
function grid(data: GridData, filters: readonly ColumnFilter[], sort: SortState) {
  return sortRows(data, applyFilters(data, filters), sort);
}

function time(runs: number, fn: () => unknown) {
  fn(); // warm-up
  const ms: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    fn();
    ms.push(performance.now() - t0);
  }
  ms.sort((a, b) => a - b);
  return { median: ms[Math.floor(ms.length / 2)], worst: ms[ms.length - 1] };
}

function scenario(label: string, rowCount: number, columnCount: number, runs: number) {
  const data = makeData(rowCount, columnCount);
  const textCol = 'col_2';
  const numCol = 'col_0';
  const sorted: SortState = { column: textCol, direction: 'asc' };
  const someFilter: ColumnFilter[] = [{ column: 'col_1', operator: 'greater_than', value: '-250' }];

  const baseline = time(runs, () => {
    let n = 0;
    for (const row of data.rows) for (const c of row) n += c.length;
    return n;
  });

  const steps: [string, () => unknown][] = [
    // The user types a second letter while a filter and a text sort are set.
    ['search keystroke', () => grid(search(data, 'al'), someFilter, sorted)],
    [
      'add a filter',
      () => grid(search(data, ''), addFilter(someFilter, { column: textCol, operator: 'contains', value: 'ech' }), sorted),
    ],
    ['sort toggle, number column', () => grid(data, someFilter, toggleSort({ column: null, direction: 'asc' }, numCol))],
    ['sort toggle, text column', () => grid(data, someFilter, toggleSort(sorted, textCol))],
    ['sort toggle, mixed column', () => grid(data, someFilter, { column: 'col_4', direction: 'asc' })],
    ['value list of a column', () => distinctValues(data, textCol)],
    // Nearly every cell of a random number column is a text of its own.
    ['value list, number column', () => distinctValues(data, numCol)],
  ];

  console.log(`\n${label}: ${rowCount.toLocaleString('en')} rows x ${columnCount} columns, ${runs} runs`);
  console.log(`  ${'step'.padEnd(30)}${'median ms'.padStart(11)}${'worst ms'.padStart(11)}${'x baseline'.padStart(12)}`);
  const line = (name: string, r: { median: number; worst: number }) =>
    console.log(
      `  ${name.padEnd(30)}${r.median.toFixed(2).padStart(11)}${r.worst.toFixed(2).padStart(11)}${(r.median / baseline.median).toFixed(1).padStart(12)}`,
    );
  line('baseline: read every cell', baseline);
  for (const [name, fn] of steps) line(name, time(runs, fn));
}

export function main() {
  scenario('page', 1000, 50, 30);
  scenario('query result', 100_000, 10, 7);
}
