// A stand-in for the page's WebSocket: the test opens it, feeds it frames and closes it, and
// reads what the page wrote.
export class FakeSocket {
  readyState = 0;
  readonly sent: string[] = [];
  closedWith: number | null = null;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;

  /** The frames the page wrote, parsed. */
  get frames(): Record<string, unknown>[] {
    return this.sent.map((text) => JSON.parse(text) as Record<string, unknown>);
  }

  types(): string[] {
    return this.frames.map((f) => String(f.type));
  }

  send(data: string): void {
    if (this.readyState !== 1) throw new Error("not open");
    this.sent.push(data);
  }

  close(code = 1000): void {
    if (this.readyState === 3) return;
    this.closedWith = code;
    this.serverClose(code);
  }

  open(): this {
    this.readyState = 1;
    this.onopen?.(new Event("open"));
    return this;
  }

  /** An incoming frame: an object is sent as JSON text, anything else as it is. */
  receive(frame: unknown): void {
    const data = typeof frame === "object" && frame !== null && !(frame instanceof ArrayBuffer) ? JSON.stringify(frame) : frame;
    this.onmessage?.({ data } as MessageEvent);
  }

  serverClose(code = 1006): void {
    this.readyState = 3;
    this.onclose?.({ code } as CloseEvent);
  }
}

/** A `connect` option that hands out fake sockets and keeps them, in order. */
export function fakeSocketOpener(): { connect: () => Promise<WebSocket>; sockets: FakeSocket[]; last(): FakeSocket } {
  const sockets: FakeSocket[] = [];
  return {
    sockets,
    connect: () => {
      const socket = new FakeSocket();
      sockets.push(socket);
      return Promise.resolve(socket as unknown as WebSocket);
    },
    last: () => {
      const socket = sockets.at(-1);
      if (!socket) throw new Error("no socket opened yet");
      return socket;
    },
  };
}
