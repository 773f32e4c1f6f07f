export const PENDING_POLL_INTERVAL_MS = 200;
export const PENDING_POLL_TICKS = 10;

/**
 * Asks for the file named on the command line: once at once, then on every
 * tick until a tick finds it or the ticks run out. Ticks do not wait for the
 * previous call. Returns a function that stops the timer early.
 */
export function startPendingFilePoll(
  check: () => Promise<unknown>,
  open: (path: string) => void,
): () => void {
  const probe = async (): Promise<boolean> => {
    try {
      const reply = await check();
      if (typeof reply === 'string' && reply !== '') {
        console.log('Opening pending file:', reply);
        open(reply);
        return true;
      }
    } catch (e) {
      console.error('Failed to check pending file:', e);
    }
    return false;
  };

  void probe();
  let ticks = 0;
  let timer: ReturnType<typeof setInterval> | null = setInterval(async () => {
    ticks++;
    const found = await probe();
    if ((found || ticks >= PENDING_POLL_TICKS) && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  }, PENDING_POLL_INTERVAL_MS);
  return () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
}
