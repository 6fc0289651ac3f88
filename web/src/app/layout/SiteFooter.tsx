import { AtSign, MessageCircle, Rss, type LucideIcon } from "lucide-react";
import { AppLink, FooterLockup } from "@/design";

// The last element of every screen: the brand, the product's links and the legal pages.
// Route paths navigate in the page; other paths open the service's web site outside.

interface FooterLink {
  label: string;
  href: string;
}

export const footerGroups: readonly { title: string; links: readonly FooterLink[] }[] = [
  {
    title: "Product",
    links: [
      { label: "Download", href: "/download" },
      { label: "App Store", href: "/download/ios" },
      { label: "Google Play", href: "/download/android" },
      { label: "Mac app", href: "/download#mac" },
      { label: "Jams", href: "/jam" },
      { label: "Blend", href: "/blend" },
      { label: "Playlists", href: "/library" },
      { label: "Stats", href: "/stats" },
    ],
  },
  {
    title: "Explore",
    links: [
      { label: "About", href: "/about" },
      { label: "Search", href: "/search" },
      { label: "Trending", href: "/discover" },
      { label: "Blog", href: "/blog" },
      { label: "Liked Songs", href: "/liked" },
    ],
  },
  {
    title: "Account",
    links: [
      { label: "Sign Up", href: "/register" },
      { label: "Log In", href: "/login" },
      { label: "Settings", href: "/account" },
      { label: "Import your music", href: "/import" },
    ],
  },
];

const legalLinks: readonly FooterLink[] = [
  { label: "Privacy", href: "/legal/privacy" },
  { label: "Terms", href: "/legal/terms" },
  { label: "Cookies", href: "/legal/cookies" },
  { label: "Accessibility", href: "/legal/accessibility" },
];

const socialLinks: readonly (FooterLink & { icon: LucideIcon })[] = [
  { label: "Tarvello on social media", href: "/social", icon: AtSign },
  { label: "Tarvello community", href: "/community", icon: MessageCircle },
  { label: "Tarvello news feed", href: "/blog/feed", icon: Rss },
];

const noise =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='160' height='160'%3E%3Cfilter id='n'%3E%3CfeTurbulence type='fractalNoise' baseFrequency='0.9' numOctaves='3' stitchTiles='stitch'/%3E%3C/filter%3E%3Crect width='100%25' height='100%25' filter='url(%23n)'/%3E%3C/svg%3E\")";

const linkClass = "focus-ring rounded text-[14px] text-textMuted transition-colors hover:text-textBase";

export function SiteFooter() {
  return (
    <footer className="relative mt-16 overflow-hidden border-t border-white/8 bg-[#080809] px-6 in-data-[theme=light]:bg-highlight pt-12 pb-8 text-textBase md:px-10">
      <div aria-hidden="true" style={{ backgroundImage: noise }} className="pointer-events-none absolute inset-0 opacity-[0.05]" />
      <div className="relative grid gap-10 lg:grid-cols-[minmax(0,1.4fr)_repeat(3,minmax(0,1fr))]">
        <div className="flex max-w-sm flex-col gap-4">
          <AppLink href="/" aria-label="Tarvello — Home" className="focus-ring w-fit rounded">
            <FooterLockup />
          </AppLink>
          <p className="text-[14px] leading-relaxed text-textMuted">
            Millions of songs, real-time Jams, taste-merging Blends, and listening intelligence that actually makes sense.
          </p>
          <AppLink href="/download" className={linkClass}>
            On Windows, Mac, Linux, Android and the web
          </AppLink>
        </div>
        {footerGroups.map((group) => (
          <nav key={group.title} aria-label={group.title} className="flex flex-col gap-2.5">
            <p className="text-[13px] font-bold tracking-wide text-textBase">{group.title}</p>
            {group.links.map((link) => (
              <AppLink key={link.label} href={link.href} className={linkClass}>
                {link.label}
              </AppLink>
            ))}
          </nav>
        ))}
      </div>
      <div className="relative mt-12 flex flex-col gap-4 border-t border-white/8 pt-6 text-[13px] text-textMuted md:flex-row md:items-center md:justify-between">
        <div className="flex flex-wrap items-center gap-x-5 gap-y-2">
          <span>© {new Date().getFullYear()} Tarvello</span>
          {legalLinks.map((link) => (
            <AppLink key={link.label} href={link.href} className={linkClass}>
              {link.label}
            </AppLink>
          ))}
        </div>
        <div className="flex gap-2">
          {socialLinks.map(({ label, href, icon: Icon }) => (
            <AppLink key={href} href={href} aria-label={label} className="focus-ring flex h-9 w-9 items-center justify-center rounded-full bg-white/6 text-textMuted hover:bg-white/12 hover:text-textBase">
              <Icon size={16} aria-hidden="true" />
            </AppLink>
          ))}
        </div>
      </div>
    </footer>
  );
}
