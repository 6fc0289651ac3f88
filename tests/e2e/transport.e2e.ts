import assert from "node:assert/strict";
import { it } from "node:test";
import { describeWithClient } from "./harness/index.ts";

// What the page sees of one fetch through the api scheme.
const fetchInPage = (url: string, init: Record<string, unknown> = {}) => `
  const response = await fetch(${JSON.stringify(url)}, ${JSON.stringify(init)});
  const text = await response.text();
  const headers = {};
  for (const name of ["content-type", "cache-control", "retry-after", "x-request-id", "x-tarvello-transport-error", "set-cookie", "x-not-forwarded"]) {
    headers[name] = response.headers.get(name);
  }
  return { status: response.status, text, headers };`;

interface PageAnswer {
  status: number;
  text: string;
  headers: Record<string, string | null>;
}

describeWithClient("the api scheme proxy", {}, (suite) => {
  const pageFetch = async (url: string, init: Record<string, unknown> = {}) =>
    (await suite.client.evalInPage(fetchInPage(url, init))) as PageAnswer;

  it("hands the page the service's health answer with its headers", async () => {
    const answer = await pageFetch("api://localhost/api/v1/health");
    assert.equal(answer.status, 200);
    assert.deepEqual(JSON.parse(answer.text), { status: "ok" });
    assert.equal(answer.headers["content-type"], "application/json");
    assert.equal(answer.headers["cache-control"], "no-store");
    assert.match(String(answer.headers["x-request-id"]), /^req-\d+$/);
    assert.equal(answer.headers["x-tarvello-transport-error"], null);
  });

  it("forwards only the four request headers, with the host's user agent, and filters the answer's", async () => {
    const answer = await pageFetch("api://localhost/api/v1/transport/echo?from=page", {
      method: "POST",
      headers: {
        authorization: "Bearer page-token",
        "content-type": "application/json",
        accept: "application/json",
        "x-tarvello-client": "tarvello-desktop/1.13.1",
        "x-test-fault": "server-error",
      },
      body: JSON.stringify({ hello: "service" }),
    });
    assert.equal(answer.status, 200);
    const echo = JSON.parse(answer.text);
    assert.equal(echo.method, "POST");
    assert.equal(echo.path, "/api/v1/transport/echo");
    assert.equal(echo.query, "from=page");
    assert.deepEqual(JSON.parse(echo.body), { hello: "service" });
    assert.equal(echo.headers.authorization, "Bearer page-token");
    assert.equal(echo.headers["content-type"], "application/json");
    assert.equal(echo.headers.accept, "application/json");
    assert.equal(echo.headers["x-tarvello-client"], "tarvello-desktop/1.13.1");
    assert.equal(echo.headers["user-agent"], "tarvello-desktop/1.15.4");
    for (const name of ["x-test-fault", "origin", "referer", "cookie"]) assert.equal(echo.headers[name], undefined, name);
    assert.equal(answer.headers["retry-after"], "7");
    assert.equal(answer.headers["x-not-forwarded"], null);
    assert.equal(answer.headers["set-cookie"], null);
  });

  it("follows a redirect on the service's origin with the token and refuses one that leaves it", async () => {
    const headers = { authorization: "Bearer page-token", "content-type": "application/json" };
    const home = await pageFetch("api://localhost/api/v1/transport/redirect?status=307&to=/api/v1/transport/echo", {
      method: "POST",
      headers,
      body: "{}",
    });
    assert.equal(home.status, 200);
    assert.equal(JSON.parse(home.text).headers.authorization, "Bearer page-token");

    // "localhost" is another origin than "127.0.0.1", and not https.
    const away = await pageFetch(
      "api://localhost/api/v1/transport/redirect?status=307&to=" + encodeURIComponent("http://localhost:47831/api/v1/transport/echo"),
      { method: "POST", headers, body: "{}" },
    );
    assert.equal(away.status, 502);
    assert.equal(away.headers["x-tarvello-transport-error"], "1");
  });

  it("answers a connection cut mid-body with the transport-error answer", async () => {
    const queued = await fetch(`${suite.environment.service.url}/__test/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ mode: "drop", path: "/api/v1/transport/echo" }),
    });
    assert.equal(queued.status, 200);
    const answer = await pageFetch("api://localhost/api/v1/transport/echo");
    assert.equal(answer.status, 502);
    assert.equal(answer.headers["x-tarvello-transport-error"], "1");
    assert.equal(answer.headers["content-type"], "application/json");
    assert.deepEqual(JSON.parse(answer.text), {
      error: { code: "network_error", message: "Connection lost. Check your network and try again." },
    });
  });

  it("passes the service's own error answers unchanged", async () => {
    const answer = await pageFetch("api://localhost/api/v1/transport/status/502");
    assert.equal(answer.status, 502);
    assert.equal(answer.headers["x-tarvello-transport-error"], null);
    assert.equal(JSON.parse(answer.text).error.code, "test_status");
  });

  it("refuses paths outside /api/ without asking the service", async () => {
    for (const url of ["api://localhost/health", "api://localhost/api/v1%5c..%5cadmin", "api://localhost/API/v1/health"]) {
      const answer = await pageFetch(url);
      assert.equal(answer.status, 404, url);
      assert.equal(answer.text, "", url);
    }
  });
});
