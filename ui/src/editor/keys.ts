// What a key does to an open completion list. Only the key name counts, so
// Shift+Tab and Ctrl+Enter act like Tab and Enter.

export type KeyAction =
  | { kind: 'accept' }
  | { kind: 'select'; index: number }
  | { kind: 'hide' };

export interface KeyInput {
  key: string;
  isComposing?: boolean;
  keyCode?: number;
}

// WebKit reports the key that ends an IME composition after compositionend,
// with isComposing already false but keyCode 229; such a key belongs to the
// input method, never to the list.
function belongsToComposition(event: KeyInput): boolean {
  return event.isComposing === true || event.keyCode === 229;
}

// `preventDefault` says whether the key's own effect (a tab stop, a line
// break, a caret move) must be suppressed. `wordBeforeCaret` is false once the
// caret has moved (Home, Left, a click) to where there is nothing to complete:
// accepting would insert nothing, so Tab and Enter close the list and do
// their usual work instead of being lost.
export function suggestionKeyAction(
  event: KeyInput,
  listOpen: boolean,
  count: number,
  selectedIndex: number,
  wordBeforeCaret: boolean,
): { action: KeyAction; preventDefault: boolean } | null {
  if (!listOpen || count === 0 || belongsToComposition(event)) return null;
  switch (event.key) {
    case 'Tab':
    case 'Enter':
      if (!wordBeforeCaret) return { action: { kind: 'hide' }, preventDefault: false };
      return { action: { kind: 'accept' }, preventDefault: true };
    case 'ArrowDown':
      return { action: { kind: 'select', index: Math.min(selectedIndex + 1, count - 1) }, preventDefault: true };
    case 'ArrowUp':
      return { action: { kind: 'select', index: Math.max(selectedIndex - 1, 0) }, preventDefault: true };
    case 'Escape':
      return { action: { kind: 'hide' }, preventDefault: false };
    default:
      return null;
  }
}
