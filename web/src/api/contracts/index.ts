// The contract schemas of every answer the page reads from the service, and the
// request shapes the service declares. Each schema is also exported as its type.
export * from "./shared.ts";
export * from "./catalog.ts";
export * from "./library.ts";
export * from "./insights.ts";
export * from "./social.ts";
export * from "./session.ts";
export * from "./account.ts";
