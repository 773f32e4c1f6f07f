import { expect, it } from 'vitest';
import { columnMenuAt } from './menu';

it.each([
  ['well inside', 40, 200, 800, 200],
  ['exactly fitting', 40, 690, 800, 690],
  ['one pixel too low', 40, 691, 800, 690],
  ['50 px above the bottom', 40, 750, 800, 690],
  ['window lower than 120 px', 40, 90, 110, 10],
  ['tiny window', 40, 5, 50, 10],
])('%s', (_, x, y, innerHeight, expectedY) => {
  expect(columnMenuAt(x, y, innerHeight, 'col')).toEqual({ visible: true, x, y: expectedY, columnName: 'col' });
});

it('never moves x, even past the right edge', () => {
  expect(columnMenuAt(5000, 10, 800, 'c').x).toBe(5000);
});
