import { describe, expect, it } from 'vitest';
import { MAX_BODY_PX, rowWindow } from './rowWindow';

const OPTS = { margin: 10, step: 10 };

describe('rowWindow below the bound', () => {
  it.each([
    // scrollTop, view, rowHeight, count -> first, last
    [0, 800, 40, 5000, 0, 30],
    [80000, 800, 40, 5000, 1990, 2030],
    [199_000, 800, 40, 5000, 4960, 5000],
    // a search left 11 rows while the view stood far down: the last ones are drawn
    [80000, 800, 40, 11, 0, 11],
    [0, 800, 40, 0, 0, 0],
  ])('at %i px in %i px of %i px rows, %i rows: rows %i to %i', (s, view, h, count, first, last) => {
    const w = rowWindow(s, view, h, count, OPTS);
    expect([w.first, w.last]).toEqual([first, last]);
    // rows stand at their own place, so the body is exactly as tall as the rows
    expect(w.top).toBe(first * h);
    expect(w.bottom).toBe((count - last) * h);
  });
});

describe('rowWindow past the bound', () => {
  // [rows, row height, view height, bound]
  const LISTS: [number, number, number, number][] = [
    [1_000_000, 37, 900, MAX_BODY_PX],
    [30_000_000, 40, 1200, MAX_BODY_PX],
    [1_000, 37.5, 500, 10_000], // a small bound shows the same rule on a small list
    [300, 40, 300, 10_000],
  ];

  // The row the view's top edge shows, as the user sees it.
  function topRow(s: number, view: number, h: number, count: number, bound: number) {
    const w = rowWindow(s, view, h, count, { ...OPTS, bound });
    return { w, row: w.first + Math.floor((Math.min(s, bound - view) - w.top) / h) };
  }

  it.each(LISTS)('%i rows of %f px in %i px: the body stays the bound high and the view is covered', (count, h, view, bound) => {
    const span = bound - view;
    let previous = -1;
    for (let i = 0; i <= 1000; i++) {
      const s = (span * i) / 1000;
      const { w, row } = topRow(s, view, h, count, bound);
      expect(w.top).toBeGreaterThanOrEqual(0);
      expect(w.bottom).toBeGreaterThanOrEqual(0);
      expect(w.top + (w.last - w.first) * h + w.bottom).toBeCloseTo(bound, 3);
      // the drawn rows reach from the view's top edge past its bottom edge
      expect(w.top).toBeLessThanOrEqual(s + 1e-6);
      expect(w.top + (w.last - w.first) * h).toBeGreaterThanOrEqual(Math.min(bound, s + view) - 1e-6);
      expect(w.last - w.first).toBeLessThan(view / h + 4 * OPTS.margin + 2 * OPTS.step);
      // scrolling down never shows an earlier row
      expect(row).toBeGreaterThanOrEqual(previous);
      previous = row;
    }
  });

  it.each(LISTS)('%i rows of %f px in %i px: the top, the middle and the last row can be scrolled to', (count, h, view, bound) => {
    const span = bound - view;
    const start = rowWindow(0, view, h, count, { ...OPTS, bound });
    expect([start.first, start.top]).toEqual([0, 0]);

    const middle = topRow(span / 2, view, h, count, bound).row;
    const shown = Math.floor(view / h);
    expect(Math.abs(middle - (count - shown) / 2)).toBeLessThanOrEqual(2);

    const end = rowWindow(span, view, h, count, { ...OPTS, bound });
    expect(end.last).toBe(count);
    expect(end.bottom).toBeCloseTo(0, 6);
    // the last row ends at the bound, i.e. at the bottom edge of the view
    expect(end.top + (end.last - end.first) * h).toBeCloseTo(bound, 3);
    // a position past the end (a stale one after the list changed) shows the end too
    expect(rowWindow(span + 5 * bound, view, h, count, { ...OPTS, bound })).toEqual(end);
  });

  it('a million rows of 37 px: one wheel step moves by a few rows, not by thousands', () => {
    const a = topRow(50_000, 900, 37, 1_000_000, MAX_BODY_PX).row;
    const b = topRow(50_120, 900, 37, 1_000_000, MAX_BODY_PX).row;
    expect(b - a).toBeGreaterThan(3);
    expect(b - a).toBeLessThan(30);
  });
});
