import { expect, it } from 'vitest';
import { replaceSmartQuotes } from './quotes';

it.each([
  ['\u00AB \u00BB \u201C \u201D \u201E', '" " " " "'],
  ['\u2018 \u2019 \u201A', "' ' '"],
  ["WHERE name = \u2018O\u2019Brien\u2019", "WHERE name = 'O'Brien'"],
  // Single guillemets and reversed quotes are not SQL look-alikes we touch.
  ['\u2039 \u203A \u201B \u201F', '\u2039 \u203A \u201B \u201F'],
  ['SELECT "a", \'b\'', 'SELECT "a", \'b\''],
  ['', ''],
])('%j', (input, expected) => {
  const out = replaceSmartQuotes(input);
  expect(out).toBe(expected);
  expect(out.length).toBe(input.length);
});
