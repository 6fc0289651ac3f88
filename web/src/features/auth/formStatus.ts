/** The status a sign-in or registration form starts with: nothing sent, nothing to say. */
export const idleFormStatus = { status: "idle", message: "" } as const;
