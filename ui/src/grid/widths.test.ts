import { describe, expect, it } from 'vitest';
import { advances, CELL_MAX_WIDTH, CELL_PADDING, columnAt, columnOffsets, columnWidths, type Fonts } from './widths';

// Every character 10 px wide, a header character 12 px, the marks 20 px: the
// numbers below are then easy to follow.
const flat = (w: number) => advances((t) => [...t].length * w, w);
const FONTS: Fonts = { cell: flat(10), header: flat(12), marks: 20 };
const pad = CELL_PADDING + 1;

describe('column widths', () => {
  it.each([
    ['the widest cell', ['ab'], [['x'], ['abcdefghij'], ['abc']], 100 + pad],
    ['the header with room for its marks', ['abcdefghij'], [['x']], 120 + pad + 20],
    ['a cell past the limit, cut to it', ['a'], [['x'.repeat(500)]], CELL_MAX_WIDTH],
    ['a header past the limit, never cut', ['h'.repeat(30)], [['x']], 360 + pad + 20],
    ['empty and missing cells', ['a'], [[''], []], Math.max(pad, 12 + pad + 20)],
    ['a number that is not a text', ['a'], [[12345 as unknown as string]], 50 + pad],
  ])('follow %s', (_, columns, rows, expected) => {
    expect(Array.from(columnWidths(columns, rows, FONTS))).toEqual([expected]);
  });

  it('size each column by its own cells', () => {
    const widths = columnWidths(['a', 'b'], [['1234567', '1'], ['1', '12345678901']], FONTS);
    expect(Array.from(widths)).toEqual([70 + pad, 110 + pad]);
  });
});

describe('character advances', () => {
  const widths: Record<string, number> = { a: 5, '😀': 20, é: 7 };
  const measure = (t: string) => widths[t] ?? 9;

  it('measures each character once, a surrogate pair as one', () => {
    const calls: string[] = [];
    const width = advances((t) => (calls.push(t), measure(t)), 8);
    expect(width('a😀éa😀', Infinity)).toBe(5 + 20 + 7 + 5 + 20);
    expect(calls.filter((c) => c.length > 0 && c.codePointAt(0)! >= 128)).toEqual(['😀', 'é']);
  });

  it('stops once past the limit', () => {
    const width = advances(measure, 8);
    expect(width('a'.repeat(1000), 50)).toBeGreaterThan(50);
    expect(width('a'.repeat(1000), 50)).toBeLessThan(60);
  });

  it('falls back to a flat advance without a canvas', () => {
    expect(advances(null, 8)('abcd', Infinity)).toBe(32);
  });
});

describe('column offsets', () => {
  const offsets = columnOffsets([100, 50, 200]);

  it('start each column where the one before ends', () => {
    expect(Array.from(offsets)).toEqual([0, 100, 150, 350]);
  });

  it.each([
    [-10, 0],
    [0, 0],
    [99, 0],
    [100, 1],
    [149, 1],
    [150, 2],
    [10_000, 2],
  ])('find the column at %d: %d', (x, column) => {
    expect(columnAt(offsets, x)).toBe(column);
  });

  it('find nothing past an empty table', () => {
    expect(columnAt(columnOffsets([]), 10)).toBe(0);
  });
});
