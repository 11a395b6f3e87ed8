#!/usr/bin/env python3
"""Fills a category database with <count> made-up rows, spread over the five
tables as the index does, for the typing benchmark. With "chinese", most
names also hold Chinese words (for the pinyin keywords). With a drive folder,
every row's file is made there too (empty), so that the rows pass the
existence check and the result list fills as on a real disk.

  make_big_index.py <db> <count> <extension> [chinese] [drive folder]
"""
import os
import random
import sqlite3
import sys

WORDS = ("report data music photo video project budget plan notes draft summary invoice letter manual "
         "setup install player editor viewer backup archive client server update driver tool game chat "
         "mail office paint sound movie image album travel family work school study paper thesis").split()


CHINESE = ("报告 数据 音乐 照片 视频 项目 预算 计划 笔记 草稿 会议 总结 旅游 合同 发票 简历 学习 资料 备份 安装 "
           "说明 工作 家庭 论文 财务 销售 市场 培训 工资 方案 通知 手册 教程 作业 考试 相册 电影 歌曲 游戏 软件 "
           "系统 网络 日记 清单 银行 快递 年度 重庆 长城 音乐会").split()


def main() -> None:
    db, count, ext = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    options = sys.argv[4:]
    words = list(WORDS) + CHINESE * 2 if "chinese" in options else WORDS
    drive = next((o for o in options if o != "chinese"), None)
    rng = random.Random(7)
    con = sqlite3.connect(db)
    for t in range(5):
        con.execute(f"create table if not exists fileindex{t}(id int,filename long,fullpath long,"
                    "priority long,filehide long,primary key(id));")
    per_table = (count + 4) // 5
    rows = []
    for i in range(count):
        name = f"{rng.choice(words)}_{rng.choice(words)}_{i}.{ext}"
        path = f"c:\\users\\bench\\{rng.choice(WORDS)}\\{rng.choice(WORDS)}\\{name}"
        rows.append((i + 1, name, path, 100000 - rng.randrange(100000), 0, i // per_table))
    for t in range(5):
        con.executemany(f"insert into fileindex{t} values(?,?,?,?,?);",
                        [r[:5] for r in rows if r[5] == t])
    con.commit()
    if drive:
        made = set()
        for r in rows:
            path = os.path.join(drive, *r[2].split("\\")[1:])
            folder = os.path.dirname(path)
            if folder not in made:
                os.makedirs(folder, exist_ok=True)
                made.add(folder)
            open(path, "wb").close()


main()
