const UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** A byte count as the file card shows it: one decimal at most, powers of 1024. */
export function formatFileSize(bytes: number): string {
  if (bytes === 0) return '0 B';
  // Counted up rather than taken from logarithms, which land just below the
  // next unit for some exact powers of 1024. Sizes past the last unit stay in it.
  let index = 0;
  let scale = 1;
  while (index < UNITS.length - 1 && bytes >= scale * 1024) {
    scale *= 1024;
    index++;
  }
  // The quotient is a binary fraction, so toFixed sees exact ties and rounds
  // them up; reading it back as a number drops a trailing ".0".
  const value = Number((bytes / scale).toFixed(1));
  return `${value} ${UNITS[index]}`;
}

/** The last piece of a path, cut at either kind of slash. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}
