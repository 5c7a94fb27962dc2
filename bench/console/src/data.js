// The console's orders: generated from a fixed seed, so every program shows the same 500 rows.

const SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗".split("");
const GIVEN = ["伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英", "桂英", "华"];
export const CITIES = ["上海", "北京", "广州", "深圳", "杭州", "成都", "武汉", "南京", "西安", "重庆"];
export const CHANNELS = ["公众号", "小程序", "朋友圈广告", "视频号", "企业微信"];
export const STATUSES = [
  { label: "已付款", type: "success" },
  { label: "待付款", type: "warning" },
  { label: "已退款", type: "info" },
  { label: "异常", type: "danger" },
];

function random(seed) {
  // mulberry32
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function makeOrders(count, seed = 20240611) {
  const next = random(seed);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const start = Date.UTC(2024, 4, 1);
  const rows = [];
  for (let i = 0; i < count; i++) {
    const status = pick(STATUSES);
    const date = new Date(start + Math.floor(next() * 30 * 86400e3));
    rows.push({
      id: 100001 + i,
      order: `WX${date.toISOString().slice(2, 10).replaceAll("-", "")}${String(1000 + i).padStart(5, "0")}`,
      customer: pick(SURNAMES) + pick(GIVEN),
      phone: `1${3 + Math.floor(next() * 6)}${String(Math.floor(next() * 1e9)).padStart(9, "0")}`,
      city: pick(CITIES),
      channel: pick(CHANNELS),
      status: status.label,
      statusType: status.type,
      amount: Math.round(next() * 500000) / 100,
      items: 1 + Math.floor(next() * 9),
      date: date.toISOString().slice(0, 16).replace("T", " "),
    });
  }
  return rows;
}

// Daily revenue and orders per channel, for the two charts.
export function dailySeries(rows) {
  const days = new Map();
  for (const r of rows) {
    const day = r.date.slice(5, 10);
    days.set(day, (days.get(day) || 0) + r.amount);
  }
  const keys = [...days.keys()].sort();
  return { days: keys, revenue: keys.map((k) => Math.round(days.get(k))) };
}

export function channelSeries(rows) {
  return CHANNELS.map((c) => ({ name: c, value: rows.filter((r) => r.channel === c).length }));
}
