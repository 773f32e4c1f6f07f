// Completion and column search against a file of 5,000 columns. Each case
// runs beside a baseline (the bare loop that no implementation can beat) in
// the same process, so the ratio reads the same on any machine; the absolute
// figures are for the budgets (a build well under 1 ms, a search keystroke
// under 16 ms).
//
//   node bench/ui/run-editor.mjs
import { buildSuggestions, currentWordAt, prepareColumns } from '../../ui/src/editor/completion';
import { matchColumns } from '../../ui/src/columns/search';

const N = 5000;
const names = Array.from({ length: N }, (_, i) => `Measurement_${i}_${i % 7 === 0 ? 'Total' : 'value'}`);
const candidates = prepareColumns(names);
const lowered = candidates.map((c) => c.lower);
const columns = names.map((name) => ({ name, data_type: 'DOUBLE', nullable: true }));

// The word before the caret is looked up at every edit and every Tab or Enter
// on an open list. A long run of word characters closed just before the caret
// (a pasted identifier, then "(") is the worst case of the pattern it replaces.
const closedRun = 'a'.repeat(4000) + '(';
const longWord = 'x ' + 'a'.repeat(40000);

let sink = 0;

// Median time of one call, in microseconds, over batches sized to ~5 ms.
function measure(fn: () => void): number {
  for (let i = 0; i < 200; i++) fn();
  let reps = 1;
  for (;;) {
    const t0 = performance.now();
    for (let i = 0; i < reps; i++) fn();
    if (performance.now() - t0 >= 5) break;
    reps *= 2;
  }
  const samples: number[] = [];
  for (let s = 0; s < 31; s++) {
    const t0 = performance.now();
    for (let i = 0; i < reps; i++) fn();
    samples.push(((performance.now() - t0) * 1000) / reps);
  }
  samples.sort((a, b) => a - b);
  return samples[15];
}

interface Case {
  group: string;
  baseline: [string, () => void];
  cases: [string, () => void][];
}

const CASES: Case[] = [
  {
    group: 'suggestion list, 5,000 columns, word "s" (no column matches: whole pass)',
    baseline: [
      'startsWith over 5,000 lowered names',
      () => {
        let n = 0;
        for (const l of lowered) if (l.startsWith('s')) n++;
        sink += n;
      },
    ],
    cases: [['buildSuggestions', () => (sink += buildSuggestions('s', candidates).length)]],
  },
  {
    group: 'suggestion list, 5,000 columns, word "me" (every column matches: stops at 15)',
    baseline: [
      'startsWith over 5,000 lowered names',
      () => {
        let n = 0;
        for (const l of lowered) if (l.startsWith('me')) n++;
        sink += n;
      },
    ],
    cases: [['buildSuggestions', () => (sink += buildSuggestions('me', candidates).length)]],
  },
  {
    group: 'column candidates, prepared once per column list',
    baseline: ['toLowerCase of 5,000 names', () => (sink += names.map((n) => n.toLowerCase()).length)],
    cases: [['prepareColumns', () => (sink += prepareColumns(names).length)]],
  },
  {
    group: 'word before the caret, 4,000 word characters then "(" and the caret',
    baseline: ['the pattern /[\\w.]*$/ on the text before the caret', () => (sink += /[\w.]*$/.exec(closedRun)![0].length)],
    cases: [['currentWordAt', () => (sink += currentWordAt(closedRun, closedRun.length).word.length)]],
  },
  {
    group: 'word before the caret, a word of 40,000 characters',
    baseline: [
      'charCodeAt over the 40,000 characters',
      () => {
        let n = 0;
        for (let i = 0; i < longWord.length; i++) n += longWord.charCodeAt(i);
        sink += n;
      },
    ],
    cases: [['currentWordAt', () => (sink += currentWordAt(longWord, longWord.length).word.length)]],
  },
  {
    group: 'column panel search over 5,000 columns, one keystroke',
    baseline: ['case-sensitive includes, no lower-casing', () => (sink += columns.filter((c) => c.name.includes('total')).length)],
    cases: [
      ['matchColumns "TOTAL" (715 hits)', () => (sink += matchColumns(columns, 'TOTAL').length)],
      ['matchColumns "measurement_4999" (1 hit)', () => (sink += matchColumns(columns, 'measurement_4999').length)],
      ['matchColumns "" (all 5,000)', () => (sink += matchColumns(columns, '').length)],
    ],
  },
];

export function main(): void {
  for (const { group, baseline, cases } of CASES) {
    const base = measure(baseline[1]);
    console.log(group);
    console.log(`  baseline  ${baseline[0].padEnd(44)} ${base.toFixed(1).padStart(8)} µs`);
    for (const [label, fn] of cases) {
      const t = measure(fn);
      console.log(`  ${label.padEnd(52)} ${t.toFixed(1).padStart(8)} µs   ${(t / base).toFixed(2)}× baseline`);
    }
  }
  if (sink === -1) console.log(sink);
}
