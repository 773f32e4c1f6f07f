import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startPendingFilePoll } from './pendingFile';

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Replies handed out in call order; the rest are null. */
function replies(...answers: unknown[]) {
  let n = 0;
  return vi.fn(async () => {
    const a = answers[n++];
    if (a instanceof Error) throw a.message;
    return a ?? null;
  });
}

describe('pending-file poll', () => {
  it('makes eleven calls over two seconds and then stops when nothing is pending', async () => {
    const check = replies();
    const open = vi.fn();
    startPendingFilePoll(check, open);
    expect(check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1999);
    expect(check).toHaveBeenCalledTimes(10);
    await vi.advanceTimersByTimeAsync(1);
    expect(check).toHaveBeenCalledTimes(11);
    await vi.advanceTimersByTimeAsync(5000);
    expect(check).toHaveBeenCalledTimes(11);
    expect(open).not.toHaveBeenCalled();
  });

  it('opens a file found by the first call, and still polls its ticks', async () => {
    const check = replies('/data/a.parquet');
    const open = vi.fn();
    startPendingFilePoll(check, open);
    await vi.advanceTimersByTimeAsync(3000);
    expect(open).toHaveBeenCalledExactlyOnceWith('/data/a.parquet');
    expect(check).toHaveBeenCalledTimes(11);
    expect(console.log).toHaveBeenCalledWith('Opening pending file:', '/data/a.parquet');
  });

  it('stops after the tick that found the file', async () => {
    const check = replies(null, null, null, '/late.pq');
    const open = vi.fn();
    startPendingFilePoll(check, open);
    await vi.advanceTimersByTimeAsync(3000);
    expect(check).toHaveBeenCalledTimes(4);
    expect(open).toHaveBeenCalledExactlyOnceWith('/late.pq');
  });

  it.each([
    ['an empty text', ''],
    ['a non-text reply', 42],
  ])('treats %s as nothing pending', async (_what, reply) => {
    const open = vi.fn();
    startPendingFilePoll(replies(reply), open);
    await vi.advanceTimersByTimeAsync(3000);
    expect(open).not.toHaveBeenCalled();
  });

  it('logs a failed call and goes on', async () => {
    const check = replies(new Error('bridge down'), new Error('bridge down'), '/x.parquet');
    const open = vi.fn();
    startPendingFilePoll(check, open);
    await vi.advanceTimersByTimeAsync(3000);
    expect(console.error).toHaveBeenCalledWith('Failed to check pending file:', 'bridge down');
    expect(open).toHaveBeenCalledExactlyOnceWith('/x.parquet');
    expect(check).toHaveBeenCalledTimes(3);
  });

  it('does not wait for a slow call before the next tick', async () => {
    const check = vi.fn(() => new Promise<null>(() => {}));
    startPendingFilePoll(check, vi.fn());
    await vi.advanceTimersByTimeAsync(1000);
    expect(check).toHaveBeenCalledTimes(6);
  });

  it('stops when asked to', async () => {
    const check = replies();
    const stop = startPendingFilePoll(check, vi.fn());
    await vi.advanceTimersByTimeAsync(400);
    stop();
    await vi.advanceTimersByTimeAsync(3000);
    expect(check).toHaveBeenCalledTimes(3);
  });
});
