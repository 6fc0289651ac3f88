/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_SERVICE_ORIGIN?: string;
  readonly VITE_WS_ORIGIN?: string;
  readonly VITE_MEDIA_HOST?: string;
  readonly VITE_TEST_API_BASE?: string;
  /** "1" in test builds: test-only hooks are compiled in. */
  readonly VITE_TARVELLO_TEST_HOOKS?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
