import { describe, expect, it } from 'vitest';
import { drawnLeft, lineHeightOf, metricsOf, popupPosition } from './position';

describe('line height', () => {
  it.each([
    ['normal', '13px', 19.5],
    ['', '13px', 19.5],
    ['0px', '13px', 19.5],
    ['20px', '13px', 20],
    ['19.7px', '13px', 19],
    ['normal', '13.6px', 19.5],
  ])('line-height %j, font-size %j', (lh, fs, expected) => {
    expect(lineHeightOf(lh, fs)).toBe(expected);
  });
});

describe('popup position', () => {
  const m = metricsOf(
    { top: 100, left: 50 },
    { lineHeight: 'normal', fontSize: '13px', paddingTop: '10px', paddingLeft: '12.4px' },
  );

  it('reads integer paddings', () => {
    expect(m).toEqual({ rectTop: 100, rectLeft: 50, lineHeight: 19.5, paddingTop: 10, paddingLeft: 12 });
  });

  it.each([
    ['first line, start', 'se', 0, 100 + 10 + 19.5 + 2, 62],
    ['first line', 'SELECT co', 9, 131.5, 62 + 9 * 7.8],
    ['third line', 'SELECT *\nFROM x\nWHERE a', 23, 100 + 10 + 3 * 19.5 + 2, 62 + 7 * 7.8],
    ['caret before the end', 'ab\ncdef', 5, 100 + 10 + 2 * 19.5 + 2, 62 + 2 * 7.8],
    ['a tab counts one', '\tx', 2, 131.5, 62 + 2 * 7.8],
    ['caret right after a break', 'a\n', 2, 100 + 10 + 2 * 19.5 + 2, 62],
  ])('%s', (_, text, caret, top, left) => {
    const p = popupPosition(m, text, caret);
    expect(p.top).toBeCloseTo(top, 9);
    expect(p.left).toBeCloseTo(left, 9);
  });

  it.each([
    [300, 1000, 300],
    [900, 1000, 720],
    [720, 1000, 720],
    // No lower bound on a narrow window.
    [50, 200, -80],
  ])('left %d in a window %d wide is drawn at %d', (left, width, expected) => {
    expect(drawnLeft(left, width)).toBe(expected);
  });
});
