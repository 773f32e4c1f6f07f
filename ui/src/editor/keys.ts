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
// break, a caret move) must be suppressed.
export function suggestionKeyAction(
  event: KeyInput,
  listOpen: boolean,
  count: number,
  selectedIndex: number,
): { action: KeyAction; preventDefault: boolean } | null {
  if (!listOpen || count === 0 || belongsToComposition(event)) return null;
  switch (event.key) {
    case 'Tab':
    case 'Enter':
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
