import { describe, expect, it } from 'vitest';
import { commitPage } from './paging';

describe('commitPage', () => {
  it.each([
    ['3abc', 1, 5, { goTo: 2 }],
    ['2.9', 0, 5, { goTo: 1 }],
    [' 5', 0, 5, { goTo: 4 }],
    ['2', 1, 5, { goTo: 1 }], // the page on screen is loaded again
    ['0', 1, 5, { reset: '2' }],
    ['6', 1, 5, { reset: '2' }],
    ['-1', 1, 5, { reset: '2' }],
    ['abc', 3, 5, { reset: '4' }],
    ['', 0, 5, { reset: '1' }],
    ['1', 0, 0, { reset: '1' }], // a file without rows has no page to go to
  ])('%j on page %i of %i', (input, current, total, expected) => {
    expect(commitPage(input, current, total)).toEqual(expected);
  });
});
