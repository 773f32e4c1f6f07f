// Completion and column search against a file of 5,000 columns. Each group
// has a baseline — the bare loop that no implementation can beat — so the
// figures read as a ratio that does not depend on the machine.
//
//   cd ui && npx vitest bench --run --dir ../bench/ui
import { bench, describe } from 'vitest';
import { buildSuggestions, prepareColumns } from '../../ui/src/editor/completion';
import { matchColumns } from '../../ui/src/columns/search';

const N = 5000;
const names = Array.from({ length: N }, (_, i) => `Measurement_${i}_${i % 7 === 0 ? 'Total' : 'value'}`);
const candidates = prepareColumns(names);
const lowered = candidates.map((c) => c.lower);
const columns = names.map((name) => ({ name, data_type: 'DOUBLE', nullable: true }));

let sink = 0;

describe('suggestion list, 5,000 columns, no column matches ("s": whole pass)', () => {
  bench('baseline: startsWith over 5,000 lowered names', () => {
    let n = 0;
    for (const l of lowered) if (l.startsWith('s')) n++;
    sink += n;
  });
  bench('buildSuggestions', () => {
    sink += buildSuggestions('s', candidates).length;
  });
});

describe('suggestion list, 5,000 columns, every column matches ("me": stops at 15)', () => {
  bench('baseline: startsWith over 5,000 lowered names', () => {
    let n = 0;
    for (const l of lowered) if (l.startsWith('me')) n++;
    sink += n;
  });
  bench('buildSuggestions', () => {
    sink += buildSuggestions('me', candidates).length;
  });
});

describe('column list prepared once per schema', () => {
  bench('baseline: copy of 5,000 names', () => {
    sink += names.slice().length;
  });
  bench('prepareColumns', () => {
    sink += prepareColumns(names).length;
  });
});

describe('column panel search over 5,000 columns, one keystroke', () => {
  bench('baseline: case-sensitive includes, no lower-casing', () => {
    sink += columns.filter((c) => c.name.includes('total')).length;
  });
  bench('matchColumns "TOTAL" (714 hits)', () => {
    sink += matchColumns(columns, 'TOTAL').length;
  });
  bench('matchColumns "measurement_4999" (1 hit)', () => {
    sink += matchColumns(columns, 'measurement_4999').length;
  });
});
