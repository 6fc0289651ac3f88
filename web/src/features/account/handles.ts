// The username rules: what the page refuses before it asks the service.

export const passwordMinLength = 12;

/** Usernames nobody may take, compared after trimming and lower-casing. */
export const reservedHandles: ReadonlySet<string> = new Set([
  "tarvello", "tarvelloapp", "tarvello_app", "official", "team", "staff", "support", "help", "helpdesk", "admin",
  "administrator", "admins", "mod", "mods", "moderator", "moderators", "root", "system", "sysadmin", "security",
  "abuse", "legal", "privacy", "billing", "payments", "press", "news", "blog", "status", "api", "app", "apps", "www",
  "mail", "email", "noreply", "no_reply", "dev", "developer", "developers", "about", "account", "accounts", "settings",
  "profile", "profiles", "user", "users", "home", "login", "logout", "register", "signup", "signin", "auth", "download",
  "downloads", "search", "discover", "library", "liked", "playlist", "playlists", "album", "albums", "artist",
  "artists", "track", "tracks", "jam", "jams", "blend", "blends", "stats", "capsule", "import", "onboarding", "null",
  "undefined", "anonymous", "unknown",
]);

const handleRules: readonly { test: (handle: string) => boolean; message: string }[] = [
  { test: (h) => h.length >= 3, message: "Handles need at least 3 characters." },
  { test: (h) => h.length <= 30, message: "Handles can be at most 30 characters." },
  { test: (h) => /^[a-z0-9_]*$/.test(h), message: "Handles can only use letters, numbers, and underscores." },
  { test: (h) => !reservedHandles.has(h), message: "That username is reserved." },
];

/** The message of the first rule the username breaks, or null when it passes. */
export function handleProblem(text: string): string | null {
  const handle = text.trim().toLowerCase();
  return handleRules.find((rule) => !rule.test(handle))?.message ?? null;
}

/** The username as the service stores it: trimmed, one leading "@" dropped, lower case. */
export function normaliseHandle(text: string): string {
  const trimmed = text.trim();
  return (trimmed.startsWith("@") ? trimmed.slice(1) : trimmed).toLowerCase();
}
