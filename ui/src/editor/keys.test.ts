import { describe, expect, it } from 'vitest';
import { suggestionKeyAction } from './keys';

describe('keys on an open list of 3, second row selected', () => {
  it.each([
    ['Tab', { action: { kind: 'accept' }, preventDefault: true }],
    ['Enter', { action: { kind: 'accept' }, preventDefault: true }],
    ['ArrowDown', { action: { kind: 'select', index: 2 }, preventDefault: true }],
    ['ArrowUp', { action: { kind: 'select', index: 0 }, preventDefault: true }],
    ['Escape', { action: { kind: 'hide' }, preventDefault: false }],
    ['a', null],
    ['ArrowLeft', null],
    ['Home', null],
    ['Backspace', null],
  ])('%s', (key, expected) => {
    expect(suggestionKeyAction({ key }, true, 3, 1, true)).toEqual(expected);
  });
});

describe('selection stops at the ends', () => {
  it.each([
    ['ArrowDown', 2, 2],
    ['ArrowUp', 0, 0],
    ['ArrowDown', 0, 1],
  ])('%s from %i', (key, from, to) => {
    expect(suggestionKeyAction({ key }, true, 3, from, true)?.action).toEqual({ kind: 'select', index: to });
  });
});

describe('keys that the list leaves alone', () => {
  it.each([
    ['list hidden', { key: 'Enter' }, false, 3],
    ['list empty', { key: 'Tab' }, true, 0],
    ['Enter committing a composition', { key: 'Enter', isComposing: true }, true, 3],
    ['ArrowDown inside a composition', { key: 'ArrowDown', isComposing: true }, true, 3],
    // WebKit: the committing key comes after compositionend, marked only by keyCode 229.
    ['Enter after compositionend', { key: 'Enter', isComposing: false, keyCode: 229 }, true, 3],
  ])('%s', (_, event, open, count) => {
    expect(suggestionKeyAction(event, open, count, 0, true)).toBeNull();
  });
});

describe('keys on an open list with no word before the caret', () => {
  // Tab and Enter have nothing to insert there: they close the list and keep
  // their own effect. The other keys act as with a word.
  it.each([
    ['Tab', { action: { kind: 'hide' }, preventDefault: false }],
    ['Enter', { action: { kind: 'hide' }, preventDefault: false }],
    ['ArrowDown', { action: { kind: 'select', index: 2 }, preventDefault: true }],
    ['ArrowUp', { action: { kind: 'select', index: 0 }, preventDefault: true }],
    ['Escape', { action: { kind: 'hide' }, preventDefault: false }],
    ['a', null],
  ])('%s', (key, expected) => {
    expect(suggestionKeyAction({ key }, true, 3, 1, false)).toEqual(expected);
  });

  it('leaves Enter to a composition there too', () => {
    expect(suggestionKeyAction({ key: 'Enter', isComposing: true }, true, 3, 1, false)).toBeNull();
  });
});
