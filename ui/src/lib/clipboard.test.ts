import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyText } from './clipboard';

describe('copyText', () => {
  const original = Object.getOwnPropertyDescriptor(navigator, 'clipboard');
  afterEach(() => {
    if (original) Object.defineProperty(navigator, 'clipboard', original);
    vi.restoreAllMocks();
  });

  const withClipboard = (writeText: unknown) =>
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });

  it('writes the text', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    withClipboard(writeText);
    await copyText('a "b"');
    expect(writeText).toHaveBeenCalledWith('a "b"');
  });

  it.each([
    ['a refused write', () => Promise.reject(new Error('denied'))],
    ['a write that throws', () => { throw new Error('not allowed'); }],
  ])('logs %s and settles', async (_, writeText) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    withClipboard(writeText);
    await expect(copyText('x')).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledTimes(1);
  });

  it('logs when there is no clipboard at all', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: undefined });
    await expect(copyText('x')).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledTimes(1);
  });
});
