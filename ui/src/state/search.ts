import type { Row } from './types';

// A search keystroke on a wide page would otherwise lower-case every held cell
// again (a million of them on 100 rows of 10,000 columns). Each row's cells
// are joined by a NUL and lower-cased once per set of rows: a search text
// without a NUL can only match inside one cell, never across the separator.
// One call per row instead of one per cell; the NUL ends a word for the only
// case mapping that looks at its neighbours (the Greek final sigma), so each
// cell lower-cases as it would alone.
const SEP = '\u0000';
const loweredRows = new WeakMap<readonly Row[], string[]>();

function lowered(rows: readonly Row[]): string[] {
  let out = loweredRows.get(rows);
  if (!out) {
    out = rows.map((row) => row.join(SEP).toLowerCase());
    loweredRows.set(rows, out);
  }
  return out;
}

/** The rows of which a cell contains `needle`, itself already lower-cased. */
export function searchRows(rows: readonly Row[], needle: string): Row[] {
  if (needle.includes(SEP)) {
    return rows.filter((row) => row.some((cell) => String(cell).toLowerCase().includes(needle)));
  }
  const texts = lowered(rows);
  return rows.filter((_, i) => texts[i].includes(needle));
}
