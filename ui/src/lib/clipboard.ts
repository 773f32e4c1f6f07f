// A refused write only reaches the console. The clipboard may also be missing
// altogether, or throw before it returns a promise: that is handled the same.
export function copyText(text: string): Promise<void> {
  let write: Promise<void>;
  try {
    write = navigator.clipboard.writeText(text);
  } catch (err) {
    write = Promise.reject(err);
  }
  return write.catch((err: unknown) => {
    console.error('Failed to copy column name:', err);
  });
}
