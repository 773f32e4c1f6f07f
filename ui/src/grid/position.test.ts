import { describe, expect, it } from 'vitest';
import { menuPosition } from './position';

describe('menuPosition', () => {
  it.each([
    ['high and left: down from the pointer', 100, 200, 800, { left: 100, top: 200, bottom: null, maxHeight: 392 }],
    ['near the right edge: 248 px from it', 700, 200, 800, { left: 552, top: 200, bottom: null, maxHeight: 392 }],
    ['at 60 % exactly: still down', 10, 360, 800, { left: 10, top: 360, bottom: null, maxHeight: 232 }],
    ['in the lowest 40 %: upward, bottom at the pointer', 10, 361, 800, { left: 10, top: null, bottom: 239, maxHeight: 353 }],
    ['narrower than the menu: no lower bound', 50, 10, 200, { left: -48, top: 10, bottom: null, maxHeight: 582 }],
  ])('%s', (_, x, y, width, expected) => {
    expect(menuPosition(x, y, width, 600)).toEqual(expected);
  });
});
