/** Writes text to the clipboard; a refusal, or no clipboard at all, only reaches the console. */
export async function copyToClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch (err) {
    console.error('Failed to copy column name:', err);
  }
}
