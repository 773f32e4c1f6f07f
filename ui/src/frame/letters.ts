/** The letters the loaders cycle through, one at a time. */
export const LOADER_LETTERS = ['P', 'A', 'R', 'Q', 'U', 'E', 'T'] as const;
export const LETTER_LOADER_INTERVAL_MS = 200;
export const INLINE_LETTER_LOADER_INTERVAL_MS = 150;

/**
 * Advances a letter index on a timer while the caller is on screen. Returns
 * the cleanup that stops the timer.
 */
export function cycleLetters(intervalMs: number, onIndex: (index: number) => void): () => void {
  let index = 0;
  onIndex(index);
  const timer = setInterval(() => {
    index = (index + 1) % LOADER_LETTERS.length;
    onIndex(index);
  }, intervalMs);
  return () => clearInterval(timer);
}
